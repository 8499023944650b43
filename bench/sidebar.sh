#!/usr/bin/env bash
# One reload of a window's sidebar with 30 favourites, 10 saved servers and 10 volumes, from the request to the
# outline showing every row (bench/sidebar_reload, Google Benchmark, offscreen; the facts of the disk are
# gathered on a worker and included). No other program draws this view, so there is no peer: the goal is under
# 5 ms per reload (the exit status is 1 when it is missed).
#   bench/sidebar.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
benchmark="$build/bench/sidebar_reload"
if [ ! -x "$benchmark" ]; then
    echo "The benchmark is not built: run scripts/build (or cmake --build $build --target sidebar_reload) first." >&2
    exit 1
fi
ms=$("$benchmark" --benchmark_format=csv --benchmark_min_time=1 2>/dev/null |
    awk -F, '/^"sidebarReload"/ { printf "%.3f", $3 }')
echo "reload:         $ms ms (mean per reload; goal below 5 ms)"
awk -v o="$ms" 'BEGIN { printf "sidebar_reload: ours=%.6f\n", o / 1000 }'
awk -v o="$ms" 'BEGIN { exit !(o < 5) }'
