# Helpers that bench scripts source: `measure` times our tool (which prints its own seconds) against a
# peer command timed as a process, prints "NAME: ours=S peer=S ratio=R" from the best of RUNS runs of each,
# and sets missed=1 when the ratio is above TARGET ("-" reports only).
#   measure NAME TARGET RUNS PREPARE OURS... -- PEER...
# PREPARE runs before every run of either side and once after the last (RUNS can be overridden by the
# environment's RUNS).
missed=0

now() { date +%s.%N; }
# Seconds of one run of a command, its output discarded.
seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
best() { sort -g | head -1; }
nothing() { :; }

measure() {
    local name=$1 target=$2 runs=${RUNS:-$3} prepare=$4
    shift 4
    local ours=() peer=() split=0 i
    for arg in "$@"; do
        if [ "$arg" = "--" ]; then split=1; elif [ $split = 0 ]; then ours+=("$arg"); else peer+=("$arg"); fi
    done
    local ours_times=() peer_times=()
    for ((i = 0; i < runs; i++)); do
        $prepare
        ours_times+=("$("${ours[@]}" 2>/dev/null)")
        $prepare
        peer_times+=("$(seconds "${peer[@]}")")
    done
    $prepare
    local o p
    o=$(printf '%s\n' "${ours_times[@]}" | best)
    p=$(printf '%s\n' "${peer_times[@]}" | best)
    awk -v n="$name" -v o="$o" -v p="$p" 'BEGIN { printf "%s: ours=%.3f peer=%.3f ratio=%.2f\n", n, o, p, o / p }'
    if [ "$target" != "-" ] && ! awk -v o="$o" -v p="$p" -v t="$target" 'BEGIN { exit !(o / p <= t) }'; then
        echo "$name missed its target ratio $target" >&2
        missed=1
    fi
}

# small_tree FOLDER COUNT: COUNT folders of 1,000 small files each (0 to 63 bytes) in FOLDER.
small_tree() {
    mkdir -p "$1"
    python3 - "$1" "$2" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for d in range(count):
    folder = os.path.join(root, "folder%03d" % d)
    os.mkdir(folder)
    for f in range(1000):
        with open(os.path.join(folder, "file%04d.txt" % f), "w") as out:
            out.write("x" * (f % 64))
PY
}
