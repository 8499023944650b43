#!/usr/bin/env bash
# Batch rename against the command-line tools doing the same work:
#   plan_10k:      find and replace, a case style and numbering planned over 10,000 names, against
#                  rename -n (Debian's rename) with the same change, target ratio at most 1.0;
#   apply_10k:     those 10,000 renames on this disk, against rename doing them, target at most 1.2;
#   metadata_2000: the details of 2,000 JPEGs, against one exiv2 -g Exif.Photo.DateTimeOriginal over them,
#                  target at most 1.0.
# Prints "CASE: ours=S peer=S ratio=R" lines (best of three each); exits 1 when a target is missed.
#   bench/rename.sh [BUILD_DIR]   (default: build; the folders go inside BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/rename_bench"
if [ ! -x "$tool" ]; then
    echo "The benchmark is not built: run cmake --build $build --target rename_bench first." >&2
    exit 1
fi
tool=$(realpath "$tool")
work=$(mktemp -d "$(realpath "$build")/rename.XXXXXX")
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i color=gray:s=640x480 -frames:v 1 "$work/photo.jpg"
exiftool -q -overwrite_original -DateTimeOriginal="2023:07:14 18:05:09" -Model="Cam 5" "$work/photo.jpg"
mkdir -p "$work/photos"
report=$("$tool" "$work")
echo "$report"
awk '/^plan_10k:/ { split($4, r, "="); if (r[2] > 1.0) bad = 1 }
     /^apply_10k:/ { split($4, r, "="); if (r[2] > 1.2) bad = 1 }
     /^metadata_2000:/ { split($4, r, "="); if (r[2] > 1.0) bad = 1 }
     END { exit bad }' <<<"$report"
