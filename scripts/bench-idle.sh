#!/bin/bash
# Idle cost: vxp with its window open and a virtual recorder plugged in, left
# alone, beside a bare Qt 6 window (bench/desktop/bare_window.cpp), both under
# Xvfb with openbox as the window manager. Over the same period (default 60 s,
# after a 5 s settle) each process's CPU time (utime + stime of all threads),
# context switches (voluntary + involuntary, all threads) and, in a second
# period of the same length under `strace -c -f`, its system calls; and the
# resident memory at the end. Prints each figure and vxp's ratio to the bare
# window's. Goals: CPU and system calls within 10 % of the bare window's
# (counts of a few per minute are noise of the X server and the toolkit),
# memory at most 1.5x. For the memory it also prints the bare window holding
# one line of Japanese text in the program's interface font
# (bench_bare_window --japanese-label): the part of the difference that any
# window showing Japanese pays for its font, which the empty window does not.
#
# Fair because both are started by the same waiter (bench_wait_map, which
# also gives each one's time to its mapped window), in the same X session,
# measured over the same length of time from /proc, and strace is attached
# only in a period of its own so that its cost is in neither CPU figure.
# Usage: scripts/bench-idle.sh [build dir] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
seconds=${2:-60}
for tool in Xvfb openbox strace xwininfo; do
  command -v "$tool" >/dev/null || { echo "bench-idle: $tool not installed (scripts/install-deps.sh --bench)"; exit 1; }
done
cmake --build "$build" -j2 --target vxp vxcard bench_bare_window bench_wait_map >/dev/null
bin() { find "$build" -name "$1" -type f -perm -u+x | head -n 1; }
vxp="$build/bin/vxp"
bare=$(bin bench_bare_window)
waitmap=$(bin bench_wait_map)
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$build/bin/vxcard" demo "$work/card" >/dev/null
mkdir -p "$work/config" "$work/data" "$work/runtime" && chmod 700 "$work/runtime"

start() {  # start PROGRAM [ARGUMENT...]: prints "ms pid"
  local line
  line=$(DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_DIRS="$build/etc/xdg" VOXTIDE_AUDIO_DEVICE=null \
    VOXTIDE_CARD="$work/card" "$waitmap" " - " "$@")
  echo "${line#ms=}" | sed 's/ pid=/ /'
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# "tid count" for each thread now (voluntary + involuntary switches).
thread_switches() {
  for status in /proc/"$1"/task/*/status; do
    awk '/^Pid:/ { t = $2 } /^(non)?voluntary_ctxt_switches/ { n += $2 } END { if (t) print t, n }' "$status" 2>/dev/null
  done
}
# The switches between two snapshots: each thread's growth, a thread started
# in between counted whole. A thread that ended in between (Qt's thread pool
# lets an idle thread go after 30 s) takes its count with it and is left out,
# which would otherwise make the sum drop below zero.
switches_between() {
  awk 'NR == FNR { before[$1] = $2; next } { n += $2 - ($1 in before ? before[$1] : 0) } END { print n + 0 }' "$1" "$2"
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# measure PROGRAM NAME: sets <NAME>_{ms,cpu,ctx,sys,rss}
measure() {
  local program=$1 name=$2 ms pid t0 t1 hz
  read -r ms pid < <(start "$program")
  pids+=("$pid")
  sleep 5
  t0=$(ticks "$pid"); thread_switches "$pid" >"$work/switches0"
  sleep "$seconds"
  t1=$(ticks "$pid"); thread_switches "$pid" >"$work/switches1"
  hz=$(getconf CLK_TCK)
  timeout -s INT "$seconds" strace -c -f -p "$pid" -o "$work/$name.strace" >/dev/null 2>&1 || true
  local calls
  calls=$(awk '$NF == "total" { print $(NF - 1) }' "$work/$name.strace")
  printf -v "${name}_ms" '%s' "$ms"
  printf -v "${name}_cpu" '%s' "$(awk -v t=$((t1 - t0)) -v h="$hz" 'BEGIN { printf "%.2f", t / h }')"
  printf -v "${name}_ctx" '%s' "$(switches_between "$work/switches0" "$work/switches1")"
  printf -v "${name}_sys" '%s' "${calls:-0}"
  printf -v "${name}_rss" '%s' "$(rss "$pid")"
  kill "$pid" 2>/dev/null || true
}

measure "$bare" bare
measure "$vxp" vxp
# The labelled bare window: its memory after the same settling time.
read -r _ labelled_pid < <(start "$bare" --japanese-label)
pids+=("$labelled_pid")
sleep 5
labelled_rss=$(rss "$labelled_pid")
kill "$labelled_pid" 2>/dev/null || true
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else if (a > 0) printf "inf"; else printf "1.00" }'; }
echo "idle for $seconds s with the window open (Xvfb + openbox; vxp with a virtual recorder plugged in):"
printf '  %-34s %10s %10s %8s\n' "" "bare Qt 6" vxp ratio
printf '  %-34s %10s %10s %8s\n' "CPU time (s)" "$bare_cpu" "$vxp_cpu" "$(ratio "$vxp_cpu" "$bare_cpu")"
printf '  %-34s %10s %10s %8s\n' "context switches" "$bare_ctx" "$vxp_ctx" "$(ratio "$vxp_ctx" "$bare_ctx")"
printf '  %-34s %10s %10s %8s\n' "system calls (strace -c -f)" "$bare_sys" "$vxp_sys" "$(ratio "$vxp_sys" "$bare_sys")"
printf '  %-34s %10s %10s %8s\n' "resident memory (kB)" "$bare_rss" "$vxp_rss" "$(ratio "$vxp_rss" "$bare_rss")"
printf '  %-34s %10s %10s %8s\n' "  beside a Japanese label (kB)" "$labelled_rss" "$vxp_rss" "$(ratio "$vxp_rss" "$labelled_rss")"
printf '  %-34s %10s %10s\n' "start to mapped window (ms)" "$bare_ms" "$vxp_ms"
echo "  (vxp's start includes the 2000 ms splash wait; scripts/bench-startup.sh compares the rest)"
