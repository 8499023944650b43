#!/usr/bin/env bash
# Times the Docker provider against curl --unix-socket on the same private dockerd: list_images_200 (200
# imported images; target: ratio at most 1.2) and details_image (its three requests; 1.2). Best of three each.
# PALLESK_DOCKER_BENCH_IMAGES scales the image count. Needs root (dockerd).
#   bench/docker.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/docker_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target docker_bench) first." >&2
    exit 1
fi
cd "$build"
exec "$(realpath "bench/docker_bench")"
