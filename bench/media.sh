#!/usr/bin/env bash
# Times the movie-disc and media readers against the tools people use, each run once per disc or file as the
# peers are. Prints "CASE: ours=S peer=S ratio=R"; each figure is the best of three passes.
#   dvd_titles: the titles of 20 copies of a two-title PAL DVD made by ffmpeg and dvdauthor, bench/dvd_titles
#               against `lsdvd`; target ratio at most 1.0. Both read the information files only; on a disc this
#               small either run is mostly process start-up, which for a program on QtCore is several ms.
#   bench/media.sh [BUILD_DIR]   (default: build; the work folder goes inside it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dvd_tool="$build/bench/dvd_titles"
if [ ! -x "$dvd_tool" ]; then
    echo "The tool is not built: run cmake --build $build --target dvd_titles first." >&2
    exit 1
fi
dvd_tool=$(realpath "$dvd_tool")
work=$(mktemp -d "$(realpath "$build")/media-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

PalleskMovieDisc/tests/make-dvd-fixture.sh "$work/dvd/disc01"
for n in $(seq -w 2 20); do
    cp -r "$work/dvd/disc01" "$work/dvd/disc$n"
done
cat "$work"/dvd/*/VIDEO_TS/*.IFO >/dev/null

# best_of_three COMMAND...: the fastest of three passes in seconds, each pass running COMMAND once per disc.
best_of_three() {
    local best="" start end elapsed disc
    for _ in 1 2 3; do
        start=$(date +%s%N)
        for disc in "$work"/dvd/*; do
            "$@" "$disc" >/dev/null 2>&1
        done
        end=$(date +%s%N)
        elapsed=$((end - start))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

report() {
    local name=$1 ours=$2 peer=$3
    echo "$name: ours=$ours peer=$peer ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')"
}

report dvd_titles "$(best_of_three "$dvd_tool")" "$(best_of_three lsdvd)"
