#!/usr/bin/env bash
# Times archive creation and extraction against the tools themselves and prints
# "CASE: ours=S peer=S ratio=R" (best of five runs per side for the short cases, three for the long ones,
# warm cache). Where we run the peer tool ourselves the target
# bounds our overhead (staging folder, renames, progress ticks); in process we must not be slower:
#   extract_zip_small        200,000 small files (progress ticks on) against `bsdtar -xf` (≤ 1.05)
#   extract_targz_1g         1 GiB in a tar.gz against `bsdtar -xzf` (≤ 1.05)
#   extract_password_zip_1g  1 GiB in a password ZIP, in process, against `bsdtar -x --passphrase` (≤ 1.0)
#   create_tarzst_1g         1 GiB into a tar.zst against `bsdtar -c -a` (≤ 1.05)
#   create_zip_1g            1 GiB into a ZIP against `zip -q -r` (≤ 1.05)
# Exits 1 when a target is missed.
#   bench/archive-tools.sh [BUILD_DIR]   (default: build; the tool archive_tools_bench must be built there)
#   BENCH_TMP=folder                     where the work folder goes (default: BUILD_DIR; needs about 4 GB)
#   RUNS=n                               runs per side for every case
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$repo/build}")"
tool="$build/bench/archive_tools_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: cmake --build $build --target archive_tools_bench" >&2
    exit 1
fi
work="$(mktemp -d "${BENCH_TMP:-$build}/archive-tools-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
. "$repo/bench/measure.sh"
# Each side starts with the other's writes on disk, so that neither pays for the other's writeback.
clear_out() { rm -rf "$work/out" "$work/peer"; mkdir -p "$work/out" "$work/peer"; sync; }
clear_archives() { rm -f "$work/src"/Archive* "$work/src"/big.bin.* "$work/peer.tar.zst" "$work/peer.zip"; sync; }

# 200,000 small files in 200 folders.
small_tree "$work/many" 200
(cd "$work/many" && zip -q -r "$work/many.zip" .)
rm -rf "$work/many"
measure extract_zip_small 1.05 3 clear_out "$tool" extract "$work/many.zip" "$work/out" -- \
    bsdtar -xf "$work/many.zip" -C "$work/peer"
rm -f "$work/many.zip"

# 1 GiB of data that does not compress, in one file.
mkdir -p "$work/src"
head -c 1073741824 /dev/urandom >"$work/src/big.bin"
(cd "$work/src" && bsdtar -czf "$work/big.tar.gz" big.bin && zip -q -P bench-password "$work/big.zip" big.bin)
measure extract_targz_1g 1.05 5 clear_out "$tool" extract "$work/big.tar.gz" "$work/out" -- \
    bsdtar -xzf "$work/big.tar.gz" -C "$work/peer"
measure extract_password_zip_1g 1.0 3 clear_out "$tool" extract "$work/big.zip" "$work/out" bench-password -- \
    bsdtar -x --passphrase bench-password -f "$work/big.zip" -C "$work/peer"
rm -f "$work/big.tar.gz" "$work/big.zip"

measure create_tarzst_1g 1.05 5 clear_archives "$tool" create tarZstd "$work/src" big.bin -- \
    bsdtar -c -a -f "$work/peer.tar.zst" -C "$work/src" big.bin
measure create_zip_1g 1.05 3 clear_archives "$tool" create zip "$work/src" big.bin -- \
    bash -c "cd '$work/src' && zip -q -r '$work/peer.zip' big.bin"
exit $missed
