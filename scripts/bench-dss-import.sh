#!/usr/bin/env bash
# Imports one hour of SP and one hour of LP .dss recording with `vxp --import`
# and converts the same file with ffmpeg to an IMA ADPCM WAVE file at the same
# rate, both timed as whole processes (start-up included on both sides), and
# prints for each: elapsed seconds, CPU seconds (user + system), the real-time
# factor (audio seconds / elapsed seconds) and our CPU time as a ratio to
# ffmpeg's. Goal: a ratio of at most 1. Each side runs VX_BENCH_RUNS times; the
# fastest run counts.
#
# The recordings are made here: SP from seeded frames (vxdssmake), LP from
# espeak-ng speech encoded by ffmpeg's G.723.1 encoder, repeated to the hour.
#
#   VX_BUILD_DIR      build tree to use (default: build)
#   VX_BENCH_SECONDS  audio per mode (default: 3600)
#   VX_BENCH_RUNS     runs per side (default: 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
seconds=${VX_BENCH_SECONDS:-3600}
runs=${VX_BENCH_RUNS:-3}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target vxp vxdssmake -j "${VX_JOBS:-2}" >/dev/null
for tool in ffmpeg espeak-ng /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench-dss-import: $tool is needed" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-dss-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# SP: 506 frames fill 41 blocks; 264 samples a frame at 11025 Hz.
sp_frames=$(( (seconds * 11025 + 263) / 264 ))
"$build/bin/vxdssmake" sp "$work/sp.dss" --frames 506 --repeat $(( (sp_frames + 505) / 506 )) >/dev/null
# LP: a spoken paragraph, repeated.
espeak-ng -w "$work/speech.wav" "This is a dictation for the benchmark. Please send the report to the office \
before the end of the week, and copy the minutes of the meeting to everyone on the project." >/dev/null
ffmpeg -nostdin -v error -y -i "$work/speech.wav" -ar 8000 -ac 1 -c:a g723_1 -b:a 6300 -f g723_1 "$work/speech.g723"
lp_once=$(( $(stat -c %s "$work/speech.g723") / 24 ))
"$build/bin/vxdssmake" lp "$work/lp.dss" --g723 "$work/speech.g723" \
  --repeat $(( (seconds * 8000 / 240 + lp_once - 1) / lp_once )) >/dev/null

# Runs a command `runs` times; prints the fastest run's "elapsed cpu".
best() {
  local best_e="" best_c="" i out e u s
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    out=$(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1)
    read -r e u s <<<"$out"
    local c
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    if [[ -z "$best_e" ]] || awk -v a="$e" -v b="$best_e" 'BEGIN { exit !(a < b) }'; then best_e=$e; best_c=$c; fi
  done
  echo "$best_e $best_c"
}

printf '%-4s %-8s %-9s %-8s %-10s %-10s %-11s %-11s %s\n' mode audio_s vxp_s vxp_cpu vxp_rtf ffmpeg_s ffmpeg_cpu ffmpeg_rtf cpu_ratio
for mode in sp lp; do
  rate=11025
  [[ $mode == lp ]] && rate=8000
  audio=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$mode.dss" 2>/dev/null || echo "$seconds")
  read -r ve vc < <(best "$build/bin/vxp" --import "$work/$mode.dss" --to "$work/out")
  read -r fe fc < <(best ffmpeg -nostdin -v error -y -i "$work/$mode.dss" -ar "$rate" -c:a adpcm_ima_wav "$work/out/ff.wav")
  awk -v m="$mode" -v a="$audio" -v ve="$ve" -v vc="$vc" -v fe="$fe" -v fc="$fc" 'BEGIN {
    printf "%-4s %-8.0f %-9.2f %-8.2f %-10.0f %-10.2f %-11.2f %-11.0f %.2f\n",
      m, a, ve, vc, (ve > 0 ? a / ve : 0), fe, fc, (fe > 0 ? a / fe : 0), (fc > 0 ? vc / fc : 0) }'
done
