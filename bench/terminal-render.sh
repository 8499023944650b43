#!/usr/bin/env bash
# Time to render the output of `seq 1 2000000` in the terminal widget, next to the time the same command
# takes in a plain pseudo-terminal whose reader does nothing but pass the bytes on (`script -q`).
# Runs each a few times, alternating, and compares the medians. Prints
#   terminal_render: ours=<seconds> peer=<seconds> ratio=<ours/peer>
# Usage: bench/terminal-render.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
command='seq 1 2000000'
binary="$build/bench/terminal_render"
if [ ! -x "$binary" ]; then
    cmake --build "$build" --target terminal_render >/dev/null
fi
# Draw on a real X server when there is one (Xvfb in CI), else offscreen.
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

now() { date +%s.%N; }
ours=()
peers=()
for _ in $(seq "$runs"); do
    line=$("$binary" "$command")
    ours+=("$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' <<<"$line")")
    start=$(now)
    script -q -c "$command" /dev/null >/dev/null
    peers+=("$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours_median=$(median "${ours[@]}")
peer_median=$(median "${peers[@]}")
awk -v ours="$ours_median" -v peer="$peer_median" \
    'BEGIN { printf "terminal_render: ours=%.3f peer=%.3f ratio=%.2f\n", ours, peer, ours / peer }'
