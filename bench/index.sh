#!/usr/bin/env bash
# Times the folder index against the system tools that do the same work, warm, on a tree of 200,000 entries
# (20,000 folders, 1,000 tagged files), and prints "CASE: ours=SECONDS peer=SECONDS ratio=OURS/PEER" (medians
# of RUNS runs), then the peak resident memory of a crawl:
#   index_build_200k    a crawl saved to the cache, against find ROOT -type d plus getfattr -R -n ATTR ROOT
#   folder_query_200k   loading the saved index for two words, against plocate -i over updatedb's database
#   index_rss           "index_rss: ours=MiB"
#
#   bench/index.sh [BUILD_DIR]     builds folder_index_bench in BUILD_DIR (default: a Release build in
#                                  build-bench/) and runs
#   RUNS=7 bench/index.sh          more runs per case
#   BENCH_TMP=folder               where the work folder goes (default build-bench/)
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
build="${1:-$repo/build-bench}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALLESK_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target folder_index_bench -j 4 >/dev/null
bin="$build/bench/folder_index_bench"
for tool in find getfattr plocate updatedb; do
    command -v "$tool" >/dev/null || { echo "index.sh needs $tool (scripts/install-deps)" >&2; exit 1; }
done

tmp_root="${BENCH_TMP:-$repo/build-bench}"
mkdir -p "$tmp_root"
work="$(mktemp -d "$tmp_root/index-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
root="$work/tree"
cache="$work/cache"
mkdir -p "$root" "$cache"
attribute="$("$bin" attribute-name)"
"$bin" make-tree "$root" 20000 180000 1000

now() { date +%s.%N; }

seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

report() {
    awk -v n="$1" -v o="$2" -v p="$3" 'BEGIN { printf "%s: ours=%.3f peer=%.3f ratio=%.2f\n", n, o, p, o / p }'
}

# compare NAME OURS PEER: one untimed run of each first (warm cache), then the two sides alternately.
compare() {
    local name=$1 ours=$2 peer=$3 i
    local ours_times=() peer_times=()
    bash -c "$ours" >/dev/null 2>&1 || true
    bash -c "$peer" >/dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        ours_times+=("$(seconds bash -c "$ours")")
        peer_times+=("$(seconds bash -c "$peer")")
    done
    report "$name" "$(printf '%s\n' "${ours_times[@]}" | median)" "$(printf '%s\n' "${peer_times[@]}" | median)"
}

compare index_build_200k "'$bin' build '$root' '$cache'" \
    "find '$root' -type d; getfattr -R -n '$attribute' '$root'"

updatedb -U "$root" -o "$work/plocate.db" -l no
compare folder_query_200k "'$bin' query '$cache' '$root' 99 project" \
    "plocate -i -d '$work/plocate.db' 99 project"

rss=$(/usr/bin/time -f %M "$bin" build "$root" "$cache" 2>&1 >/dev/null | tail -1)
awk -v k="$rss" 'BEGIN { printf "index_rss: ours=%.1f\n", k / 1024 }'
