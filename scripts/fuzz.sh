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
# (build folder), VX_FUZZ_RUNS (also stop a target after this many executions,
# counted over all its workers), VX_FUZZ_PARALLEL (targets run at once, default 1),
# VX_FUZZ_FORK (N worker processes per target, libFuzzer's fork mode).
# A long measured run:
#   VX_FUZZ_RUNS=10000000 VX_FUZZ_PARALLEL=2 scripts/fuzz.sh 36000
# or one slow target on every core (fork mode restarts its workers often, so a
# worker does fewer executions per second than a target run on its own):
#   VX_FUZZ_RUNS=10000000 VX_FUZZ_FORK=$(nproc) scripts/fuzz.sh 36000 card_files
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
declare -A max_len=([codec_block]=2048 [resampling]=4096 [card_audio]=4096 [card_files]=8192 [drop_data]=1024 [dss_file]=8192)
declare -A dict=([drop_data]=drop [riff_reader]=riff [wave_probe]=riff [voicefile_match]=riff [card_audio]=riff [card_files]=card [playback_file]=riff)

# Targets write each input to a file in a folder of their own under TMPDIR:
# memory is faster than disk for that.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
# A small quarantine keeps freed memory warm in the cache (a use after free is
# still caught within an input), and short allocation stacks and no filling of
# new blocks cut the cost of every allocation: the library and Qt targets spend
# most of their time in the allocator. A finding's input replayed with
# ASAN_OPTIONS unset gives the full allocation stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=1:malloc_context_size=2:max_malloc_fill_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
runs=${VX_FUZZ_RUNS:-}
fork=${VX_FUZZ_FORK:-}
parallel=${VX_FUZZ_PARALLEL:-1}
load() { uptime | sed 's/.*load average: *//'; }
rows=$build/rows
rm -rf "$rows"
mkdir -p "$rows"
echo "fuzzing ${#targets[@]} targets for ${seconds} s each${runs:+ or $runs executions}${fork:+, $fork workers each}, $parallel at a time; load: $(load)"
header=$(printf '%-16s %12s %7s %9s %7s %7s %7s %9s  %s' target executions seconds "exec/s" cov ft added findings "load at end")
echo "$header"

# Runs one target and leaves its table row (and any finding's summary) in $rows/<target>.
run_target() {
  local t=$1 corpus=$build/corpus/$1 findings=$build/findings/$1 log=$build/logs/$1.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  rm -f "$findings"/*
  local args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024
              -print_final_stats=1 -artifact_prefix="$findings/" -max_len="${max_len[$t]:-16384}")
  if [[ -n "$fork" ]]; then
    args+=(-fork="$fork" -ignore_timeouts=0 -ignore_ooms=0)
  fi
  [[ -n "$runs" ]] && args+=(-runs="$runs")
  [[ -n "${dict[$t]:-}" ]] && args+=(-dict="$root/fuzz/${dict[$t]}.dict")
  local seeds=("$root/fuzz/corpus/$t")
  [[ -d "$root/fuzz/regressions/$t" ]] && seeds+=("$root/fuzz/regressions/$t")
  local status=0 start=$SECONDS
  "$build/bin/fuzz_$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  local elapsed=$((SECONDS - start))
  local executions rate added coverage count
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  if [[ -n "$fork" ]]; then
    # Fork mode reports the executions of all its workers on lines "#N: cov: ...".
    executions=$(grep -o '^#[0-9]*:' "$log" | tail -1 | tr -d '#:')
    rate=$(( ${executions:-0} / (elapsed > 0 ? elapsed : 1) ))
    added=-
  else
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
    executions=$(stat number_of_executed_units)
    rate=$(stat average_exec_per_sec)
    added=$(stat new_units_added)
  fi
  count=$(find "$findings" -type f | wc -l)
  # A run stopped with Ctrl+C (or SIGINT) has its counts and no finding; one
  # that died otherwise without leaving an input has one.
  if ((status != 0 && count == 0)) && ! grep -q 'libFuzzer: run interrupted' "$log"; then count=1; fi
  {
    printf '%-16s %12s %7s %9s %7s %7s %7s %9s  %s\n' "$t" "$executions" "$elapsed" "$rate" \
      "$(awk '{print $2}' <<<"$coverage")" "$(awk '{print $4}' <<<"$coverage")" "$added" "$count" "$(load)"
    if ((count > 0)); then
      echo "  finding(s) of $t (log: $log):" && find "$findings" -type f | sed 's/^/    /'
      grep -m3 -E '==vxfuzz==|ERROR: |runtime error:' "$log" | sed 's/^/    /' || true
    fi
  } >"$rows/$t"
  cat "$rows/$t"
}

for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  run_target "$t" &
done
wait
failed=0
if ((parallel > 1)); then
  echo "in order:" && echo "$header"
  for t in "${targets[@]}"; do cat "$rows/$t"; done
fi
grep -q '^  finding' "$rows"/* && failed=1
echo "load after: $(load)"
exit $failed
