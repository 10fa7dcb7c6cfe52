#!/usr/bin/env bash
# Times the transfer pipeline (speech blocks -> decode -> resample -> IMA ADPCM ->
# voice file) on one hour of recorder audio in each quality mode, and compares
# the voice file writer with ffmpeg's IMA ADPCM WAVE encoder on exactly the same
# PCM. Goal: the writer takes at most half of ffmpeg's time in every mode.
# Also shows that memory stays flat: max RSS for one and for two hours.
#
#   VX_BUILD_DIR      build tree to use (default: build)
#   VX_BENCH_SECONDS  audio length per mode (default: 3600)
#   VX_BENCH_RUNS     runs per measurement, the fastest counts (default: 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
seconds=${VX_BENCH_SECONDS:-3600}
runs=${VX_BENCH_RUNS:-3}

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_pipeline -j "${VX_JOBS:-2}" >/dev/null
bench="$build/bin/bench_pipeline"

work=$(mktemp -d "${TMPDIR:-/tmp}/vx-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

field() {  # field NAME LINE: the value of NAME=... in a result line
  sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"
}
fastest() {  # the smallest of the numbers given
  printf '%s\n' "$@" | sort -g | head -n1
}
now() { date +%s.%N; }

have_ffmpeg=0
command -v ffmpeg >/dev/null && [[ -x /usr/bin/time ]] && have_ffmpeg=1
rates=(11025 8000 22050)
status=0
sync_lines=()

# pipeline_s: the whole conversion (decode, resample, encode, write), wall time.
# writer_*: the voice file writer alone on the converter's PCM, against ffmpeg
# encoding the same PCM (read from a WAVE file) to IMA ADPCM WAVE at the same rate.
# Times are the fastest of the runs. "cpu" is user + system time: on a shared
# machine wall time mostly measures waiting for a core, so the goal is judged on
# CPU time; the wall-time ratio is printed beside it. pipe_ratio sets the whole
# conversion (which also decodes and resamples, work ffmpeg is not given) against
# ffmpeg's time.
printf '%-4s %-7s %-11s %-9s %-9s %-9s %-10s %-9s %-9s %-9s %-9s %s\n' mode audio_s pipeline_s rt_factor \
  writer_s ffmpeg_s pipe_ratio wall_ratio writer_cpu ffmpeg_cpu cpu_ratio goal
for mode in 0 1 2; do
  rate=${rates[$mode]}
  pipeline=() writer=() writer_cpu=() syncs=() line=""
  for ((i = 0; i < runs; i++)); do
    line=$("$bench" --mode "$mode" --seconds "$seconds" --out "$work/voice.wav")
    pipeline+=("$(field pipeline_s "$line")")
    syncs+=("$(field close_sync_s "$line")")
    # The writer alone, timed as a whole (no clock reads inside the loop).
    wline=$("$bench" --mode "$mode" --seconds "$seconds" --writer-only "$work/voice.wav")
    writer+=("$(field writer_s "$wline")")
    writer_cpu+=("$(field writer_cpu_s "$wline")")
  done
  audio=$(field audio_s "$line")
  best_pipeline=$(fastest "${pipeline[@]}")
  best_writer=$(fastest "${writer[@]}")
  best_writer_cpu=$(fastest "${writer_cpu[@]}")
  factor=$(awk -v a="$audio" -v t="$best_pipeline" 'BEGIN { printf "%.0f", a / t }')
  ff="-" ff_cpu="-" pipe_ratio="-" wall_ratio="-" cpu_ratio="-" goal="no ffmpeg"
  if ((have_ffmpeg)); then
    "$bench" --mode "$mode" --seconds "$seconds" --dump-pcm "$work/pcm.wav"
    walls=() cpus=()
    for ((i = 0; i < runs; i++)); do
      t0=$(now)
      cpu=$( { /usr/bin/time -f '%U %S' ffmpeg -nostdin -hide_banner -loglevel error -y -i "$work/pcm.wav" \
               -ar "$rate" -c:a adpcm_ima_wav "$work/ffmpeg.wav"; } 2>&1 | tail -n1)
      t1=$(now)
      walls+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
      cpus+=("$(awk '{ printf "%.3f", $1 + $2 }' <<<"$cpu")")
    done
    ff=$(fastest "${walls[@]}")
    ff_cpu=$(fastest "${cpus[@]}")
    pipe_ratio=$(awk -v w="$best_pipeline" -v f="$ff" 'BEGIN { printf "%.2f", w / f }')
    wall_ratio=$(awk -v w="$best_writer" -v f="$ff" 'BEGIN { printf "%.2f", w / f }')
    cpu_ratio=$(awk -v w="$best_writer_cpu" -v f="$ff_cpu" 'BEGIN { printf "%.2f", w / f }')
    if awk -v r="$cpu_ratio" 'BEGIN { exit !(r <= 0.5) }'; then goal=met; else goal=MISSED; status=1; fi
    rm -f "$work/pcm.wav" "$work/ffmpeg.wav"
  fi
  printf '%-4s %-7s %-11s %-9s %-9s %-9s %-10s %-9s %-9s %-9s %-9s %s\n' "$mode" "$audio" "$best_pipeline" "$factor" \
    "$best_writer" "$ff" "$pipe_ratio" "$wall_ratio" "$best_writer_cpu" "$ff_cpu" "$cpu_ratio" "$goal"
  sync_lines+=("$(printf '  mode %s: close + finalise (fdatasync of data and header, fsync of the folder) %s s, %s of the pipeline' \
    "$mode" "$(fastest "${syncs[@]}")" \
    "$(awk -v s="$(fastest "${syncs[@]}")" -v p="$best_pipeline" 'BEGIN { printf "%.1f%%", 100 * s / p }')")")
done

echo
echo "the cost of syncing each voice file to the disk:"
printf '%s\n' "${sync_lines[@]}"

echo
echo "memory (mode 0): max RSS must not grow with the length"
for factor in 1 2; do
  line=$("$bench" --mode 0 --seconds "$((seconds * factor))" --out "$work/voice.wav")
  printf '  %6s s of audio: max_rss_kb=%s\n' "$(field audio_s "$line")" "$(field max_rss_kb "$line")"
done
exit "$status"
