#!/bin/sh
# Folder scan and file list benchmark: 10,000 and 20,000 voice files, each
# timed against one `soxi -D` over the same files; with strace installed, also
# the system calls the scan makes per file. Usage:
#   bench/library/bench-scan.sh [build dir]   (default: build)
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$here/build"}
cmake --build "$build" -j2 --target bench_library_scan >/dev/null
bin=$(find "$build" -name bench_library_scan -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 10000 20000; do
  "$bin" "$work/f$n" "$n" 5
done

# System calls of one scan: the same program scanning an empty folder gives
# the calls that do not depend on the files.
if command -v strace >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen "$bin" "$work/f0" 0 scan-once
  calls() { strace -f -c -o "$work/strace.txt" env QT_QPA_PLATFORM=offscreen "$bin" "$1" "$2" scan-once &&
            awk '$NF == "total" { print $4 }' "$work/strace.txt"; }
  empty=$(calls "$work/f0" 0)
  full=$(calls "$work/f10000" 10000)
  awk -v e="$empty" -v f="$full" 'BEGIN { printf "system calls per file of the scan: %.2f (%d for 10000 files, %d without files)\n", (f - e) / 10000, f, e }'
  strace -f -c -o "$work/strace.txt" env QT_QPA_PLATFORM=offscreen "$bin" "$work/f10000" 10000 scan-once
  echo "  the calls made 10000 times or more:"
  awk 'NR > 2 && $4 ~ /^[0-9]+$/ && $4 >= 10000 { printf "    %-12s %s\n", $NF, $4 }' "$work/strace.txt"
else
  echo "strace not installed: system calls per file not measured (scripts/install-deps.sh --bench)"
fi
