#!/bin/sh
# Folder scan and file list benchmark: 10,000 and 20,000 voice files, each
# timed against one `soxi -D` over the same files. Usage:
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
