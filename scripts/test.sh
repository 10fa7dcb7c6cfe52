#!/usr/bin/env bash
# Builds Voxtide and runs every test:
#   1. the whole program and its tests (GUI tests offscreen, audio on ALSA "null");
#   2. the parts without Qt (converter, codec, voice files, recorder stand-in)
#      again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. every test that runs threads under ThreadSanitizer (tests labelled
#      "threads": the recorder stand-in's stream, the transfer and delete jobs,
#      the copy, move and delete of the store's files, direct recording, playback, the session's busy state and its watchers),
#      building only the test programs that hold them;
#   4. the whole program and its tests again, built with clang, running the
#      tests of the parts without Qt, the fuzz replay and the desktop tests;
#   5. every fuzz target for 20 seconds (scripts/fuzz.sh).
# Every build treats a warning in the project's own code as an error
# (VX_WERROR). VX_JOBS sets the build and test jobs (default: the number of
# processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${VX_JOBS:-$(nproc)}

export QT_QPA_PLATFORM=offscreen
export VOXTIDE_AUDIO_DEVICE=null

# Each stage says how long it took when it ends.
stage_name=""
stage_start=$SECONDS
total_start=$SECONDS
stage() {
  if [[ -n "$stage_name" ]]; then
    echo "== $stage_name: $(( (SECONDS - stage_start) / 60 )) min $(( (SECONDS - stage_start) % 60 )) s =="
  fi
  stage_name=$1
  stage_start=$SECONDS
  [[ -n "$stage_name" ]] && echo "== $stage_name =="
  return 0
}

stage "build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

stage "AddressSanitizer + UndefinedBehaviorSanitizer (core)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_CORE_ONLY=ON \
  -DVX_BUILD_BENCH=OFF -DVX_SANITIZE=address,undefined -DVX_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

stage "ThreadSanitizer (threads)"
# The Qt-based libraries are built too, but only the test programs holding
# tests labelled "threads" (target vx_thread_tests). Qt itself is not
# instrumented: scripts/tsan.supp suppresses, one by one with the reason, the
# reports whose other side is only Qt's own synchronisation.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_CORE_ONLY=OFF \
  -DVX_BUILD_BENCH=OFF -DVX_SANITIZE=thread -DVX_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target vx_thread_tests
TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads --timeout 900
stage "clang build and test"
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVX_CORE_ONLY=OFF -DVX_BUILD_BENCH=OFF -DVX_WERROR=ON >/dev/null
# Everything is built, so that code only clang refuses or warns about fails
# here. Of the tests, those run again whose outcome another compiler's code
# can change: the parts without Qt (converter, codec, voice files, recorder
# stand-in: arithmetic on samples and bytes), the replay of the fuzz inputs,
# and the installed program end to end on a desktop session. The widget tests
# drive the same Qt with the same logic the g++ stage ran.
cmake --build build-clang -j "$jobs"
for tests in tests/core_ratebridge tests/core_recorder tests/core_voicefile tests/desktop fuzz; do
  ctest --test-dir "build-clang/$tests" --output-on-failure -j "$jobs" --timeout 600
done

stage "fuzz targets, 20 s each"
VX_JOBS=$jobs bash scripts/fuzz.sh 20
stage ""
echo "== all tests passed in $(( (SECONDS - total_start) / 60 )) min $(( (SECONDS - total_start) % 60 )) s =="
