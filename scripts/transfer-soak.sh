#!/usr/bin/env bash
# Kill and fault soak of the command-line transfer (not part of CI): runs
# `vxp --transfer all --delete-after` against a virtual card many times, with
# a recorder fault declared in most runs (read, listing, open and delete
# errors, a slow delete, a card pulled mid-file), new recordings added between
# runs, and most runs killed at a random moment (SIGKILL, sometimes SIGTERM).
# After every run it checks that each recording is on the card or once in the
# store as a complete voice file; after a last run to its end, that nothing is
# left on the card and no partial file or stray remains. It prints the counts.
#
# With --drive it soaks the transfer from a recorder that mounts as a drive
# instead: .dss recordings are added, removed, cut off and rewritten in place
# while the runs go on; after every run each recording's speech is on the
# drive or once in the store and every voice file holds its recording's audio.
#
#   VX_BUILD_DIR    build tree to use (default: build)
#   VX_SOAK_CYCLES  runs (default: 200)
#   VX_SOAK_SEED    random seed (default: from the clock)
#   VX_SOAK_VXP     another vxp to check instead of this build's
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target transfer_tests -j "${VX_JOBS:-2}" >/dev/null
export VX_SOAK_CYCLES=${VX_SOAK_CYCLES:-200}
export VX_SOAK_SEED=${VX_SOAK_SEED:-$(( $(date +%s) % 1000000 ))}
export QT_QPA_PLATFORM=offscreen VOXTIDE_AUDIO_DEVICE=null
test='TransferSafetyTest.KilledTransfersLoseNothingFileNothingTwiceAndLeaveNoDebris'
if [[ "${1:-}" == "--drive" ]]; then
  test='MountedTransferTest.KilledDriveTransfersLoseNoSpeechAndFileNoneTwice'
fi
exec "$build/bin/transfer_tests" --gtest_filter="$test"
