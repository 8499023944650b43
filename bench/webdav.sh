#!/usr/bin/env bash
# Times the WebDAV provider through the transfer engine against curl on the same test apache2 (plain http):
# download_1g (curl -o; target ratio at most 1.25), upload_1g (curl -T; at most 1.1) and list_10k (PROPFIND
# Depth 1 of 10,000 entries parsed into items, against curl fetching the same answer; at most 2.0). Best of
# three each; prints the peak RSS after the uploads and at the end.
#   bench/webdav.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/webdav_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target webdav_bench) first." >&2
    exit 1
fi
cd "$build"
exec "$(realpath "bench/webdav_bench")"
