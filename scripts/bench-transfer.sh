#!/usr/bin/env bash
# Transfers one hour of recorder audio per quality mode from a virtual card,
# end to end (library reads, decoding, resampling, IMA ADPCM, voice file on the
# disk and synced), and prints the real-time factor. Beside it, ffmpeg does the
# product's own share of that work (resampling and IMA ADPCM encoding of the
# decoded samples, writing the WAVE file) on the same samples; our CPU time for
# that share is printed as a ratio to ffmpeg's.
#
# What makes the two sides comparable:
#  - our share is timed inside bench_transfer around the conversion loop only
#    (no process start-up in it); the codec's decoding, which the conversion
#    does and ffmpeg does not, is timed alone and taken off; writing the
#    decoded samples for ffmpeg is timed by neither side;
#  - ffmpeg is a whole process, so its start-up (library loading, probing)
#    is measured on a run over one block of the same samples with the same
#    options and taken off its time;
#  - each side is the best of VX_BENCH_RUNS runs, on the same machine and files.
# Goals: at least 1000x real time end to end, the share at most 0.35x ffmpeg's CPU time.
#
#   VX_BUILD_DIR      build tree to use (default: build)
#   VX_BENCH_SECONDS  audio per mode (default: 3600)
#   VX_BENCH_RUNS     runs per side and mode, the best counts (default: 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
seconds=${VX_BENCH_SECONDS:-3600}
runs=${VX_BENCH_RUNS:-3}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_transfer -j "${VX_JOBS:-2}" >/dev/null
bench="$build/bin/bench_transfer"
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-transfer-XXXXXX")
trap 'rm -rf "$work"' EXIT
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
min() { awk 'NR == 1 || $1 < m { m = $1 } END { printf "%.3f", m }'; }
have_ffmpeg=0
command -v ffmpeg >/dev/null && [[ -x /usr/bin/time ]] && have_ffmpeg=1
rates=(11025 8000 22050)
# CPU seconds (user + system) of one ffmpeg run converting $1 (rate $2) to rate $3.
ffmpeg_cpu() {
  { /usr/bin/time -f '%U %S' ffmpeg -nostdin -hide_banner -loglevel error -y -f s16le -ar "$2" -ac 1 \
      -i "$1" -ar "$3" -c:a adpcm_ima_wav "$work/ffmpeg.wav"; } 2>&1 | tail -n1 | awk '{ printf "%.3f", $1 + $2 }'
}
printf '%-4s %-8s %-11s %-10s %-9s %-11s %-10s %-7s %s\n' mode audio_s transfer_s rt_factor share_cpu ffmpeg_cpu ff_start ratio goals
for mode in 0 1 2; do
  best_line="" best_share=""
  for ((r = 0; r < runs; ++r)); do
    dump=()
    ((r == 0)) && dump=(--dump-decoded "$work/decoded.raw")
    line=$(QT_QPA_PLATFORM=offscreen "$bench" --mode "$mode" --seconds "$seconds" --work "$work" "${dump[@]}")
    share=$(field share_cpu_s "$line")
    if [[ -z "$best_share" ]] || awk -v a="$share" -v b="$best_share" 'BEGIN { exit !(a < b) }'; then
      best_line=$line best_share=$share
    fi
  done
  line=$best_line
  factor=$(field realtime_factor "$line")
  share=$(field share_cpu_s "$line")
  ff="-" start="-" ratio="-" goals="rt>=1000:"
  if awk -v f="$factor" 'BEGIN { exit !(f >= 1000) }'; then goals+=met; else goals+=MISSED; fi
  if ((have_ffmpeg)); then
    rin=$(printf '%.0f' "$(field decoded_rate "$line")")
    head -c 2698 "$work/decoded.raw" >"$work/one-block.raw"
    start=$(for ((r = 0; r < runs + 2; ++r)); do ffmpeg_cpu "$work/one-block.raw" "$rin" "${rates[$mode]}"; echo; done | min)
    whole=$(for ((r = 0; r < runs; ++r)); do ffmpeg_cpu "$work/decoded.raw" "$rin" "${rates[$mode]}"; echo; done | min)
    ff=$(awk -v w="$whole" -v s="$start" 'BEGIN { printf "%.3f", w - s }')
    ratio=$(awk -v s="$share" -v f="$ff" 'BEGIN { printf "%.2f", s / f }')
    if awk -v r="$ratio" 'BEGIN { exit !(r <= 0.35) }'; then goals+=" share<=0.35:met"; else goals+=" share<=0.35:MISSED"; fi
  else
    goals+=" (no ffmpeg: scripts/install-deps.sh --bench)"
  fi
  printf '%-4s %-8s %-11s %-10s %-9s %-11s %-10s %-7s %s\n' "$mode" "$(field audio_s "$line")" "$(field transfer_s "$line")" \
    "$factor" "$share" "$ff" "$start" "$ratio" "$goals"
  rm -f "$work/decoded.raw" "$work/one-block.raw" "$work/ffmpeg.wav"
done
echo "(ffmpeg_cpu: its whole run minus ff_start, the best run over one block of the same samples)"
