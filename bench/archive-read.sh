#!/usr/bin/env bash
# Times the archive provider against bsdtar on the same archives and prints "CASE: ours=S peer=S ratio=R"
# (best of five, warm cache):
#   list_100k_targz, list_100k_zip, list_100k_7z   the index of 100,000 members against `bsdtar -tf` (≤ 1.0)
#   read_member_1g    a 1 GiB member read to nowhere against `bsdtar -xOf ARCHIVE member` (≤ 1.0)
#   export_tree       20,000 files written out against `bsdtar -xf` (≤ 0.9)
#   copy_1k_members_nonlocal   1,000 files each read through its own stream (a pass per member, as a copy to a
#                     server does) against one `bsdtar -xf` of them: reported only
# Exits 1 when a target is missed.
#   bench/archive-read.sh [BUILD_DIR]   (default: build; the tool archive_read_bench must be built there)
#   BENCH_TMP=folder                    where the work folder goes (default: BUILD_DIR)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$repo/build}")"
tool="$build/bench/archive_read_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: cmake --build $build --target archive_read_bench" >&2
    exit 1
fi
work="$(mktemp -d "${BENCH_TMP:-$build}/archive-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
. "$repo/bench/measure.sh"
clear_out() { rm -rf "$work/out" "$work/peer"; mkdir -p "$work/out" "$work/peer"; }

# 100,000 small members in 100 folders.
small_tree "$work/many" 100
(cd "$work/many" && bsdtar -czf "$work/many.tar.gz" . && zip -q -r "$work/many.zip" . && bsdtar --format 7zip -cf "$work/many.7z" .)
for kind in targz:tar.gz zip:zip 7z:7z; do
    measure "list_100k_${kind%%:*}" 1.0 5 nothing "$tool" index "$work/many.${kind#*:}" -- bsdtar -tf "$work/many.${kind#*:}"
done
rm -rf "$work/many" "$work"/many.*

# One 1 GiB member.
mkdir -p "$work/big"
head -c 1073741824 /dev/urandom >"$work/big/big.bin"
(cd "$work/big" && bsdtar -cf "$work/big.tar" big.bin)
rm -rf "$work/big"
measure read_member_1g 1.0 5 nothing "$tool" read "$work/big.tar" /big.bin -- bash -c "bsdtar -xOf '$work/big.tar' big.bin >/dev/null"
rm -f "$work/big.tar"

# 20,000 files of a few KiB in 200 folders.
mkdir -p "$work/tree/top"
python3 - "$work/tree/top" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(200):
    folder = os.path.join(root, "d%03d" % d)
    os.mkdir(folder)
    for f in range(100):
        with open(os.path.join(folder, "f%03d.dat" % f), "wb") as out:
            out.write(os.urandom(1024 + (f * 37) % 4096))
PY
(cd "$work/tree" && bsdtar -cf "$work/tree.tar" top)
rm -rf "$work/tree"
measure export_tree 0.9 5 clear_out "$tool" export "$work/tree.tar" /top "$work/out/top" -- bsdtar -xf "$work/tree.tar" -C "$work/peer"

# 1,000 files read one stream each.
mkdir -p "$work/thousand/top"
python3 - "$work/thousand/top" <<'PY'
import os, sys
for f in range(1000):
    with open(os.path.join(sys.argv[1], "f%04d.dat" % f), "wb") as out:
        out.write(os.urandom(4096))
PY
(cd "$work/thousand" && bsdtar -czf "$work/thousand.tar.gz" top)
rm -rf "$work/thousand"
measure copy_1k_members_nonlocal - 5 clear_out "$tool" stream "$work/thousand.tar.gz" /top -- bsdtar -xf "$work/thousand.tar.gz" -C "$work/peer"

exit $missed
