#!/usr/bin/env bash
# Builds Voxtide and runs every test:
#   1. the whole program and its tests (GUI tests offscreen, audio on ALSA "null");
#   2. the parts without Qt (converter, codec, voice files, recorder stand-in)
#      again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the threaded parts under ThreadSanitizer (tests labelled "threads").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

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

if ctest --test-dir build-asan -N -L threads | grep -q 'Test *#'; then
  echo "== ThreadSanitizer (threads) =="
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_CORE_ONLY=ON \
    -DVX_BUILD_BENCH=OFF -DVX_SANITIZE=thread >/dev/null
  cmake --build build-tsan -j "$jobs"
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads --timeout 900
fi
echo "== all tests passed =="
