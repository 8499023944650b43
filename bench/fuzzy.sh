#!/usr/bin/env bash
# Scores 1,000,000 generated paths against an 8-letter query with the palettes' fuzzy matcher and with
# `fzf --filter` on the same file, each a whole process printing the matches best first, and prints
#   fuzzy_1m: ours=S peer=S ratio=R   (target: ratio at most 0.8; best of three each)
# after checking that both print one set of lines. Then the palettes' guards (Google Benchmark): 2,000
# titles rescored with the rows rebuilt (target under 4 ms) and 100,000 items against a quick-select
# pattern (target under 30 ms).
#   bench/fuzzy.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/fuzzy_filter"
guards="$build/bench/palette_guards"
for program in "$tool" "$guards"; do
    if [ ! -x "$program" ]; then
        echo "$program is not built: run scripts/build (or cmake --build $build --target $(basename "$program")) first." >&2
        exit 1
    fi
done
command -v fzf >/dev/null || { echo "fzf is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
paths="$work/paths.txt"
"$tool" --write-paths="$paths"
query=dwnmgrtx

best() { # best of three wall times of a command, in seconds
    local fastest=""
    for _ in 1 2 3; do
        local start end elapsed
        start=$(date +%s%N)
        "$@" >"$work/out.txt"
        end=$(date +%s%N)
        elapsed=$(( end - start ))
        if [ -z "$fastest" ] || [ "$elapsed" -lt "$fastest" ]; then fastest=$elapsed; fi
    done
    echo "$fastest"
}

ours=$(best "$tool" "$query" "$paths")
sort "$work/out.txt" >"$work/ours.sorted"
peer=$(best sh -c 'fzf --filter "$1" <"$2"' fzf "$query" "$paths")
sort "$work/out.txt" >"$work/peer.sorted"
if ! cmp -s "$work/ours.sorted" "$work/peer.sorted"; then
    echo "fuzzy_1m: the two print different lines ($(wc -l <"$work/ours.sorted") and $(wc -l <"$work/peer.sorted"))" >&2
    exit 1
fi
awk -v o="$ours" -v p="$peer" 'BEGIN { printf "fuzzy_1m: ours=%.3f peer=%.3f ratio=%.2f\n", o / 1e9, p / 1e9, o / p }'
echo "matches: $(wc -l <"$work/ours.sorted")"

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$guards" --benchmark_min_time=0.5 2>/dev/null |
    awk '/^rescore|^quickSelect/ { print }'
