#!/bin/sh
# Foot pedal latency: from the press of the middle pedal (a virtual pedal made
# through uinput where the kernel offers it) to the first sample handed to
# ALSA, on the "null" device unless another is named. Goal: under 50 ms.
# Usage: bench/pedal/bench-pedal.sh [build dir] [device]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$here/build"}
device=${2:-null}
cmake --build "$build" -j2 --target bench_pedal >/dev/null
bin=$(find "$build" -name bench_pedal -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$bin" "$work" "$device"
