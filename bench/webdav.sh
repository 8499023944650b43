#!/usr/bin/env bash
# Times the WebDAV provider through the transfer engine against curl on the same test apache2 (plain http):
# download_1g (curl -o; target ratio at most 1.25), upload_1g (curl -T; at most 1.1) and list_10k (PROPFIND
# Depth 1 of 10,000 entries parsed into items, against curl fetching the same answer; at most 2.0). Best of
# three each; prints the peak RSS after the uploads and at the end. Then the memory cases, each printing the
# peak RSS after it: answer_600m (a stand-in's 600 MB answer of one text, refused early: tens of MiB) and
# list_1m (a 1,000,000-entry folder listed: under 400 MiB).
#   bench/webdav.sh [BUILD_DIR [speed|memory|answer_600m|list_1m]]   (default: build, all)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/webdav_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target webdav_bench) first." >&2
    exit 1
fi
cd "$build"
exec "$(realpath "bench/webdav_bench")" "${@:2}"
