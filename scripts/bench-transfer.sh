#!/usr/bin/env bash
# Transfers one hour of recorder audio per quality mode from a virtual card,
# end to end (library reads, decoding, resampling, IMA ADPCM, voice file on the
# disk and synced), and prints the real-time factor. Beside it, ffmpeg does the
# product's own share of that work (resampling and IMA ADPCM encoding of the
# decoded samples) on the same samples; our time for that share is printed as
# a ratio to ffmpeg's. Goals: at least 1000x real time end to end, the share at
# most 0.5x ffmpeg's CPU time.
#
#   VX_BUILD_DIR      build tree to use (default: build)
#   VX_BENCH_SECONDS  audio per mode (default: 3600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
seconds=${VX_BENCH_SECONDS:-3600}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_transfer -j "${VX_JOBS:-2}" >/dev/null
bench="$build/bin/bench_transfer"
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-transfer-XXXXXX")
trap 'rm -rf "$work"' EXIT
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
have_ffmpeg=0
command -v ffmpeg >/dev/null && [[ -x /usr/bin/time ]] && have_ffmpeg=1
rates=(11025 8000 22050)
printf '%-4s %-8s %-11s %-10s %-9s %-11s %-10s %s\n' mode audio_s transfer_s rt_factor share_cpu ffmpeg_cpu ratio goals
for mode in 0 1 2; do
  line=$(QT_QPA_PLATFORM=offscreen "$bench" --mode "$mode" --seconds "$seconds" --work "$work" --dump-decoded "$work/decoded.raw")
  factor=$(field realtime_factor "$line")
  share=$(field share_cpu_s "$line")
  ff="-" ratio="-" goals="rt>=1000:"
  if awk -v f="$factor" 'BEGIN { exit !(f >= 1000) }'; then goals+=met; else goals+=MISSED; fi
  if ((have_ffmpeg)); then
    rin=$(printf '%.0f' "$(field decoded_rate "$line")")
    ff=$( { /usr/bin/time -f '%U %S' ffmpeg -nostdin -hide_banner -loglevel error -y -f s16le -ar "$rin" -ac 1 \
            -i "$work/decoded.raw" -ar "${rates[$mode]}" -c:a adpcm_ima_wav "$work/ffmpeg.wav"; } 2>&1 | tail -n1 |
          awk '{ printf "%.3f", $1 + $2 }')
    ratio=$(awk -v s="$share" -v f="$ff" 'BEGIN { printf "%.2f", s / f }')
    if awk -v r="$ratio" 'BEGIN { exit !(r <= 0.5) }'; then goals+=" share<=0.5:met"; else goals+=" share<=0.5:MISSED"; fi
  else
    goals+=" (no ffmpeg: scripts/install-deps.sh --bench)"
  fi
  printf '%-4s %-8s %-11s %-10s %-9s %-11s %-10s %s\n' "$mode" "$(field audio_s "$line")" "$(field transfer_s "$line")" \
    "$factor" "$share" "$ff" "$ratio" "$goals"
  rm -f "$work/decoded.raw" "$work/ffmpeg.wav"
done
