#!/bin/bash
# Start-up time: from starting vxp until its main window is mapped on an X
# server (Xvfb), with an empty message store and with 10,000 voice files in
# folder A (the folder the window opens on), beside a bare Qt 6 window
# (bench/desktop/bare_window.cpp) started the same way.
#
# What makes it fair: both programs are started by the same waiter
# (bench_wait_map), which takes the time just before starting the program and
# again at the X map event of the window with the expected title; it blocks on
# X events instead of polling, so nothing else runs beside the program while it
# starts. The window never shows before the two-second splash wait ends, so
# what is compared with the bare window is the time beyond that wait
# (goal: at most the bare window's time + 50 ms). Best of N runs, warm cache.
# Usage: scripts/bench-startup.sh [build dir] [runs]   (default: <repository>/build, 3)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-3}
splash_ms=2000  # the mandated splash wait (kSplashWaitMs)
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "bench-startup: $tool not installed (scripts/install-deps.sh)"; exit 1; }
done
cmake --build "$build" -j2 --target vxp bench_library_scan bench_bare_window bench_wait_map >/dev/null
vxp="$build/bin/vxp"
bin() { find "$build" -name "$1" -type f -perm -u+x | head -n 1; }
scan=$(bin bench_library_scan)
bare=$(bin bench_bare_window)
waitmap=$(bin bench_wait_map)
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; cat "$work"/*/wait.err 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.05; done

# One world per case: settings, data (the store), run-time folder.
prepare() {
  local dir=$1 files=$2
  mkdir -p "$dir/config" "$dir/data" "$dir/runtime"
  chmod 700 "$dir/runtime"
  local folderA="$dir/data/Brightwell/Voxtide/Message/FolderA"
  mkdir -p "$folderA"
  if [[ $files -gt 0 ]]; then
    # The scan benchmark writes its one-second voice files and scans them once.
    QT_QPA_PLATFORM=offscreen "$scan" "$folderA" "$files" scan-once
  fi
}

# Milliseconds from the start of `program` until its window titled "... - ..." is mapped.
measure() {
  local dir=$1 program=$2 line pid
  line=$(DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_DIRS="$build/etc/xdg" VOXTIDE_AUDIO_DEVICE=null \
    "$waitmap" " - " "$program" 2>"$dir/wait.err") || { echo "bench-startup: $program did not show its window" >&2; return 1; }
  pid=${line##*pid=}
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null && ! grep -q "^[0-9]* ([^)]*) Z" "/proc/$pid/stat" 2>/dev/null || break; sleep 0.02; done
  line=${line#ms=}
  printf '%.0f\n' "${line%% *}"
}

best() {
  local dir=$1 program=$2 best=999999 ms
  for _ in $(seq "$runs"); do
    ms=$(measure "$dir" "$program")
    (( ms < best )) && best=$ms
  done
  echo "$best"
}

prepare "$work/empty" 0
prepare "$work/full" 10000
prepare "$work/bare" 0
barems=$(best "$work/bare" "$bare")
empty=$(best "$work/empty" "$vxp")
full=$(best "$work/full" "$vxp")
beyond=$((empty - splash_ms))
echo "start-up until the main window is mapped (best of $runs, warm cache, Xvfb):"
printf '  bare Qt 6 window            %6d ms\n' "$barems"
printf '  empty store                 %6d ms  (%d ms beyond the %d ms splash wait)\n' "$empty" "$beyond" "$splash_ms"
printf '  10,000 files in folder A    %6d ms\n' "$full"
printf '  difference                  %6d ms\n' $((full - empty))
printf '  beyond the splash / bare    %6.2f x   (goal: at most bare + 50 ms = %d ms: %s)\n' \
  "$(awk -v a="$beyond" -v b="$barems" 'BEGIN { print (b > 0 ? a / b : 0) }')" $((barems + 50)) \
  "$( ((beyond <= barems + 50)) && echo met || echo MISSED)"
