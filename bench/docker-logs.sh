#!/usr/bin/env bash
# Times container logs against their peers, best of three each:
#   logs_10k   one logs request of 10,000 multiplexed lines (and 5,000 of standard error), parsed, against
#              curl --unix-socket of the same request into /dev/null on the same private dockerd; target:
#              ratio at most 1.5. Needs root (dockerd).
#   window_append_1k   1,000 lines appended to a container logs window holding 10,000, against a bare
#              QPlainTextEdit with the same line limit, offscreen (docker_logs_window_bench); target: ratio at
#              most 1.5.
# Every further tool named docker_logs_*_bench in the build's bench folder runs after it.
#   bench/docker-logs.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/docker_logs_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target docker_logs_bench) first." >&2
    exit 1
fi
cd "$build"
"$(realpath bench/docker_logs_bench)"
for extra in bench/docker_logs_*_bench; do
    [ -x "$extra" ] && "$(realpath "$extra")"
done
exit 0
