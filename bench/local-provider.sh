#!/usr/bin/env bash
# Times the local provider against the system tools that do the same work, on the same file system, and
# prints one line per case: "NAME: ours=SECONDS peer=SECONDS ratio=OURS/PEER" (medians of RUNS runs, warm
# cache), then the peak resident memory of the copying and the scanning process.
#
#   bench/local-provider.sh            builds pallesk-local-bench (Release) in build-bench/ and runs
#   RUNS=7 bench/local-provider.sh     more runs per case
#   PALLESK_BENCH_BIN=path             use an already built pallesk-local-bench
#   BENCH_TMP=folder                   where the work folder goes (default build-bench/)
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
bin="${PALLESK_BENCH_BIN:-}"
if [ -z "$bin" ]; then
    cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALLESK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$repo/build-bench" --target pallesk-local-bench -j 6 >/dev/null
    bin="$repo/build-bench/bench/pallesk-local-bench"
fi
tmp_root="${BENCH_TMP:-$repo/build-bench}"
mkdir -p "$tmp_root"
work="$(mktemp -d "$tmp_root/local-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

# Seconds taken by one run of a command (its output discarded).
seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

report() {
    awk -v n="$1" -v o="$2" -v p="$3" 'BEGIN { printf "%s: ours=%.3f peer=%.3f ratio=%.2f\n", n, o, p, o / p }'
}

# Peak resident size of a command in MiB.
peak_mib() {
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f\n", $1 / 1024 }'
}

# compare NAME PREPARE OURS PEER: alternates the two sides, PREPARE (untimed) before every run.
compare() {
    local name=$1 prepare=$2 ours=$3 peer=$4 i
    local ours_times=() peer_times=()
    for ((i = 0; i < runs; i++)); do
        $prepare
        ours_times+=("$(seconds bash -c "$ours")")
        $prepare
        peer_times+=("$(seconds bash -c "$peer")")
    done
    report "$name" "$(printf '%s\n' "${ours_times[@]}" | median)" "$(printf '%s\n' "${peer_times[@]}" | median)"
}

nothing() { :; }
clear_copy() { rm -rf "$work/copy"; sync; }

# copy_1g: one 1 GiB file.
head -c 1073741824 /dev/urandom >"$work/big"
cat "$work/big" >/dev/null
compare copy_1g clear_copy "'$bin' copy '$work/big' '$work/copy'" "cp '$work/big' '$work/copy'"

# checksum_1g: the three checksums in one pass, against the three tools one after another.
compare checksum_1g nothing "'$bin' checksum '$work/big'" \
    "md5sum '$work/big'; sha1sum '$work/big'; sha256sum '$work/big'"

clear_copy
copy_rss=$(peak_mib "$bin" copy "$work/big" "$work/copy")
clear_copy
rm -f "$work/big"

# sparse_1g: a 1 GiB sparse file with four data blocks of 64 KiB, against cp of the same file written dense.
truncate -s 1G "$work/sparse"
for offset in 0 4096 8192 16383; do
    head -c 65536 /dev/urandom | dd of="$work/sparse" bs=64K seek="$offset" conv=notrunc status=none
done
cp --sparse=never "$work/sparse" "$work/dense"
cat "$work/dense" >/dev/null
compare sparse_1g clear_copy "'$bin' copy '$work/sparse' '$work/copy'" "cp '$work/dense' '$work/copy'"
clear_copy
"$bin" copy "$work/sparse" "$work/copy" >/dev/null
cmp -s "$work/sparse" "$work/copy" || { echo "the sparse copy differs from its source" >&2; exit 1; }
sparse_kib=$(du -k "$work/copy" | awk '{ print $1 }')
sparse_rss=$(clear_copy; peak_mib "$bin" copy "$work/sparse" "$work/copy")
clear_copy
rm -f "$work/sparse" "$work/dense"

# copy_small: 20,000 files of 2 KB with a user attribute each.
"$bin" make-tree "$work/small" 20 0 1000 2048 user.bench
compare copy_small clear_copy "'$bin' copy '$work/small' '$work/copy'" "cp -a '$work/small' '$work/copy'"
clear_copy
rm -rf "$work/small"

# scan_tree: folder sizes of 200,000 files, warm cache.
"$bin" make-tree "$work/tree" 20 10 1000 0
du -sx "$work/tree" >/dev/null
compare scan_tree nothing "'$bin' scan '$work/tree'" "du -sx '$work/tree'"
scan_rss=$(peak_mib "$bin" scan "$work/tree")
rm -rf "$work/tree"

# list_100k: one folder of 100,000 entries with their details, against the long listing in directory order.
# GNU ls reads its options in order and -f turns a preceding -l off, so "ls -l -f" prints names only, without
# a single stat; the long listing unsorted is "ls -f -l". Both are printed, the names-only one for reference.
"$bin" make-tree "$work/flat" 1 0 100000 0
ls -f -l "$work/flat/folder0" >/dev/null
compare list_100k nothing "'$bin' list '$work/flat/folder0'" "ls -f -l '$work/flat/folder0'"
compare list_100k_names_only nothing "'$bin' list '$work/flat/folder0'" "ls -l -f '$work/flat/folder0'"

echo "copy_1g_rss: ours=${copy_rss}MiB"
echo "sparse_1g_allocated: ours=${sparse_kib}KiB (target below 1024)"
echo "sparse_1g_rss: ours=${sparse_rss}MiB"
echo "scan_tree_rss: ours=${scan_rss}MiB"
