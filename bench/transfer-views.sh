#!/usr/bin/env bash
# One change of a queue of 50 jobs, 10 of them running, reloads the toolbar's transfers list and the
# inspector's transfer details (bench/transfer_views_reload, Google Benchmark, offscreen). No other program
# draws these views, so there is no peer: the goal is under 2 ms per change for both views (the exit status
# is 1 when it is missed).
#   bench/transfer-views.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
benchmark="$build/bench/transfer_views_reload"
if [ ! -x "$benchmark" ]; then
    echo "The benchmark is not built: run scripts/build (or cmake --build $build --target transfer_views_reload) first." >&2
    exit 1
fi
ms=$("$benchmark" --benchmark_format=csv --benchmark_min_time=1 2>/dev/null |
    awk -F, '/^"transferViewsReload"/ { printf "%.3f", $3 }')
echo "reload:         $ms ms (mean per queue change, list and details together; goal below 2 ms)"
awk -v o="$ms" 'BEGIN { printf "transfer_views_reload: ours=%.6f\n", o / 1000 }'
awk -v o="$ms" 'BEGIN { exit !(o < 2) }'
