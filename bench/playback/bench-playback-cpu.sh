#!/bin/sh
# CPU and context switches of playback beside FFmpeg in the same run:
#  (a) a voice file in real time on an ALSA device (default "null", 60 s)
#      against `ffmpeg -re -i f.wav -f alsa null`;
#  (b) 10 minutes at 150 % written unpaced to the same device against
#      `ffmpeg -i f.wav -filter:a atempo=1.5 -f alsa null` (see the header of
#      bench_playback_cpu.cpp for why both are fair).
# Usage: bench/playback/bench-playback-cpu.sh [build dir] [device] [seconds of (a)]
# (scripts/install-deps.sh --bench installs ffmpeg.)
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$here/build"}
device=${2:-null}
seconds=${3:-60}
cmake --build "$build" -j2 --target bench_playback_cpu >/dev/null
bin=$(find "$build" -name bench_playback_cpu -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" "$work" "$device" "$seconds"
