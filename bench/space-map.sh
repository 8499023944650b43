#!/usr/bin/env bash
# The space map on bench/local-provider.sh's tree of 200,000 files, warm page cache, medians of RUNS runs:
#   measure_200k      from show() to the complete measurement applied, in a fresh process each run (the
#                     scanner's cache empty), against `ncdu -0 -x -o /dev/null` of the same folder; target
#                     ratio at most 0.5; also prints first_blocks_200k, the time to the first partial blocks;
#   layout_paint_501  laying out and painting 501 blocks at 520 × 700 offscreen; a guard under 16 ms (no
#                     other program draws this view, so its peer is the guard itself).
# Prints "CASE: ours=S peer=S ratio=R" per case; the exit status is 1 when a target is missed.
#   bench/space-map.sh [BUILD_DIR]   (default: build; the tree goes inside BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
tool="$build/bench/space_map_bench"
maker="$build/bench/pallesk-local-bench"
for binary in "$tool" "$maker"; do
    if [ ! -x "$binary" ]; then
        echo "$binary is not built: cmake --build $build --target space_map_bench pallesk-local-bench" >&2
        exit 1
    fi
done
command -v ncdu >/dev/null || { echo "missing ncdu (scripts/install-deps)" >&2; exit 1; }
work=$(mktemp -d "$(realpath "$build")/space-map-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$maker" make-tree "$work/tree" 20 10 1000 0
du -sx "$work/tree" >/dev/null

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

ok=1
report() {
    local name=$1 ours=$2 peer=$3 target=$4 ratio
    ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
    echo "$name: ours=$ours peer=$peer ratio=$ratio"
    awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }' || ok=0
}

firsts=()
completes=()
peers=()
for ((i = 0; i < runs; i++)); do
    line=$("$tool" measure "$work/tree")
    firsts+=("$(sed -E 's/.*first=([0-9.]+).*/\1/' <<<"$line")")
    completes+=("$(sed -E 's/.*complete=([0-9.]+).*/\1/' <<<"$line")")
    peers+=("$(seconds ncdu -0 -x -o /dev/null "$work/tree")")
done
report measure_200k "$(printf '%s\n' "${completes[@]}" | median)" "$(printf '%s\n' "${peers[@]}" | median)" 0.5
echo "first_blocks_200k: ours=$(printf '%s\n' "${firsts[@]}" | median)"

report layout_paint_501 "$("$tool" paint)" 0.016 1.0
[ "$ok" = 1 ]
