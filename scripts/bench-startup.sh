#!/bin/bash
# Start-up time: from starting vxp until its main window is mapped on an X
# server (Xvfb), with an empty message store and with 10,000 voice files in
# folder A (the folder the window opens on). The window never shows before
# the two-second splash wait ends; what matters is how much later it shows.
# Usage: scripts/bench-startup.sh [build dir] [runs]   (default: build, 3)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$here/build"}
runs=${2:-3}
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "bench-startup: $tool not installed (scripts/install-deps.sh --bench)"; exit 1; }
done
cmake --build "$build" -j2 --target vxp bench_library_scan >/dev/null
vxp="$build/bin/vxp"
scan=$(find "$build" -name bench_library_scan -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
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

# Milliseconds from the start until a mapped top-level window titled "... - <program>" exists.
measure() {
  local dir=$1
  local start end
  start=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_DIRS="$build/etc/xdg" VOXTIDE_AUDIO_DEVICE=null \
    "$vxp" >/dev/null 2>&1 &
  local pid=$!
  while :; do
    if xwininfo -display "$display" -root -tree 2>/dev/null | grep -q ' - [^"]*": ("vxp"'; then
      local id
      id=$(xwininfo -display "$display" -root -tree | grep ' - [^"]*": ("vxp"' | awk '{print $1}' | head -n 1)
      if xwininfo -display "$display" -id "$id" 2>/dev/null | grep -q 'IsViewable'; then
        end=$(date +%s%N)
        break
      fi
    fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "bench-startup: vxp ended before its window showed" >&2; return 1; fi
    sleep 0.005
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  echo $(( (end - start) / 1000000 ))
}

best() {
  local dir=$1 best=999999 ms
  for _ in $(seq "$runs"); do
    ms=$(measure "$dir")
    (( ms < best )) && best=$ms
  done
  echo "$best"
}

prepare "$work/empty" 0
prepare "$work/full" 10000
empty=$(best "$work/empty")
full=$(best "$work/full")
echo "start-up until the main window is mapped (best of $runs, warm cache, Xvfb):"
printf '  empty store                 %6d ms\n' "$empty"
printf '  10,000 files in folder A    %6d ms\n' "$full"
printf '  difference                  %6d ms\n' $((full - empty))
