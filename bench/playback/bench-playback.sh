#!/bin/sh
# Playback benchmark on an ALSA device (default "null"): Play to first sample
# in a running program; a player process's start to its first sample, ours
# beside aplay's (same spawn, same preloaded clock, see bench_playback.cpp);
# seeks in a two-hour voice file; the bar's follow-and-repaint.
# Usage: bench/playback/bench-playback.sh [build dir] [device]
# (scripts/install-deps.sh --bench installs aplay.)
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$here/build"}
device=${2:-null}
cmake --build "$build" -j2 --target bench_playback >/dev/null
bin=$(find "$build" -name bench_playback -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$bin" "$work" "$device"
