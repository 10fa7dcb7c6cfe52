#!/usr/bin/env bash
# Builds Voxtide and runs every test:
#   1. the whole program and its tests (GUI tests offscreen, audio on ALSA "null");
#   2. the parts without Qt (converter, codec, voice files, recorder stand-in)
#      again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the threaded parts under ThreadSanitizer (tests labelled "threads");
#   4. the whole program and its tests again, built with clang;
#   5. every fuzz target for 20 seconds (scripts/fuzz.sh).
# VX_JOBS sets the build and test jobs (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${VX_JOBS:-$(nproc)}

export QT_QPA_PLATFORM=offscreen
export VOXTIDE_AUDIO_DEVICE=null

echo "== build and test =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== AddressSanitizer + UndefinedBehaviorSanitizer (core) =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_CORE_ONLY=ON \
  -DVX_BUILD_BENCH=OFF -DVX_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

# grep reads all of ctest's output: with -q it could stop early and, under
# pipefail, ctest's broken pipe would skip this step.
if ctest --test-dir build-asan -N -L threads | grep 'Test *#' >/dev/null; then
  echo "== ThreadSanitizer (threads) =="
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_CORE_ONLY=ON \
    -DVX_BUILD_BENCH=OFF -DVX_SANITIZE=thread >/dev/null
  cmake --build build-tsan -j "$jobs"
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads --timeout 900
fi
echo "== clang build and test =="
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVX_CORE_ONLY=OFF -DVX_BUILD_BENCH=OFF >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang --output-on-failure -j "$jobs" --timeout 600

echo "== fuzz targets, 20 s each =="
VX_JOBS=$jobs bash scripts/fuzz.sh 20
echo "== all tests passed =="
