#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for SECONDS,
# one after the other, and prints per target: executions, executions per second,
# coverage (libFuzzer's cov and ft), inputs added and findings.
#   scripts/fuzz.sh SECONDS [TARGET...]        (default: every target)
# Each run starts from the committed seeds (fuzz/corpus/<target>) and the kept
# regression inputs (fuzz/regressions/<target>), and adds what it finds new to
# build-fuzz/corpus/<target>, so that longer runs build on earlier ones.
# Findings (crash-*, leak-*, timeout-*, oom-*) land in build-fuzz/findings/<target>/
# with the log in build-fuzz/logs/<target>.log; the exit status is 1 when any
# target has one. Environment: VX_JOBS (build jobs, default nproc), VX_FUZZ_BUILD
# (build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build=${VX_FUZZ_BUILD:-$root/build-fuzz}
jobs=${VX_JOBS:-$(nproc)}

if (($# > 0)); then
  targets=("$@")
else
  read -r -a targets < <(sed -n -e 's/^set(vx_fuzz_targets \(.*\))$/\1/p' \
    -e 's/^ *list(APPEND vx_fuzz_targets \(.*\))$/\1/p' "$root/fuzz/CMakeLists.txt" | tr '\n' ' '; echo)
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVX_CORE_ONLY=ON \
  -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF -DVX_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Input size limits and dictionaries per target.
declare -A max_len=([codec_block]=2048 [resampling]=8192)
declare -A dict=([drop_data]=drop [riff_reader]=riff [wave_probe]=riff [voicefile_match]=riff [card_audio]=riff [card_files]=card)

# Targets write each input to a file in a folder of their own under TMPDIR:
# memory is faster than disk for that.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
echo "fuzzing ${#targets[@]} targets for ${seconds} s each; load: $(uptime | sed 's/.*load average/load average/')"
printf '%-16s %12s %9s %7s %7s %7s %9s\n' target executions "exec/s" cov ft added findings
failed=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  findings=$build/findings/$t
  log=$build/logs/$t.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  rm -f "$findings"/*
  args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024
        -print_final_stats=1 -artifact_prefix="$findings/" -max_len="${max_len[$t]:-16384}")
  [[ -n "${dict[$t]:-}" ]] && args+=(-dict="$root/fuzz/${dict[$t]}.dict")
  seeds=("$root/fuzz/corpus/$t")
  [[ -d "$root/fuzz/regressions/$t" ]] && seeds+=("$root/fuzz/regressions/$t")
  status=0
  "$build/bin/fuzz_$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  count=$(find "$findings" -type f | wc -l)
  if ((status != 0 && count == 0)); then count=1; fi  # died without leaving an input
  printf '%-16s %12s %9s %7s %7s %7s %9s\n' "$t" "$(stat number_of_executed_units)" \
    "$(stat average_exec_per_sec)" "$(awk '{print $2}' <<<"$coverage")" "$(awk '{print $4}' <<<"$coverage")" \
    "$(stat new_units_added)" "$count"
  if ((count > 0)); then
    failed=1
    echo "  finding(s) of $t (log: $log):" && find "$findings" -type f | sed 's/^/    /'
    grep -m3 -E '==vxfuzz==|ERROR: |runtime error:' "$log" | sed 's/^/    /' || true
  fi
done
echo "load after: $(uptime | sed 's/.*load average/load average/')"
exit $failed
