#!/usr/bin/env bash
# Sorts the same 100,000 names with FileSortOrder (natural, caseless collation) and with `sort -V`, and prints
# both times. The names come from the benchmark's own generator.
#   bench/sort-names.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
benchmark="$build/bench/sort_names"
if [ ! -x "$benchmark" ]; then
    echo "The benchmark is not built: run scripts/build (or cmake --build $build --target sort_names) first." >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names="$work/names.txt"
"$benchmark" --write-names="$names"
count=$(wc -l <"$names")

ours=$("$benchmark" --names="$names" --benchmark_format=csv --benchmark_min_time=1 2>/dev/null |
    awk -F, '/^"sortByName"/ { printf "%.1f", $3 }')

# sort -V: the best of three runs, each a whole process reading the names and writing them out.
best=""
for _ in 1 2 3; do
    start=$(date +%s%N)
    sort -V "$names" >"$work/sorted.txt"
    end=$(date +%s%N)
    elapsed=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
        best=$elapsed
    fi
done

echo "names:          $count"
echo "FileSortOrder:  $ours ms (mean per sort, collation keys computed once per item)"
printf 'sort -V:        %d.%d ms (best of 3, whole process with file input and output)\n' \
    $((best / 1000)) $(((best % 1000) / 100))
