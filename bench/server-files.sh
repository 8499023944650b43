#!/usr/bin/env bash
# Times the server-file cache against curl on the same test apache2 (plain http): fetch_1g, a 1 GiB file
# fetched into the cache through the WebDAV provider against curl -o of it (target ratio at most 1.3; the
# hidden download file, the rename and the mode and date are the overhead). Best of three.
#   bench/server-files.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/server_files_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target server_files_bench) first." >&2
    exit 1
fi
cd "$build"
exec "$(realpath "bench/server_files_bench")"
