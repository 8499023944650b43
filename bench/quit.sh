#!/usr/bin/env bash
# How long the real program takes to end on SIGTERM while a copy of 20,000 small files runs (the copy is cut,
# recorded in the history, and the process ends), as one folder of 100 subfolders ("tree") and as 20,000
# items copied at once ("flat"), and for reference while idle; and on Ctrl+Q, the user's quit, during the
# flat copy. The program runs on its own Xvfb with a private home; the copy is started as a user would
# (select all, F5) and the quit comes once 200 files have arrived. No other program ends this program, so
# there is no peer: the goal is under 2 s for every case, the median of RUNS runs (5; the exit status is 1
# when it is missed).
#   bench/quit.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app=$(realpath "$build/Pallesk/pallesk" 2>/dev/null || true)
if [ ! -x "$app" ]; then
    echo "The program is not built: run scripts/build (or cmake --build $build --target pallesk) first." >&2
    exit 1
fi
for tool in Xvfb xdotool python3; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/install-deps)." >&2; exit 1; }
done
runs=${RUNS:-5}
root=$(mktemp -d /tmp/pallesk-quit-bench.XXXXXX)
display=""
for n in $(seq 400 499); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
app_pid=""
finish() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$root"
}
trap finish EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Sources: 20,000 files of 1 to 100 bytes, in one folder of 100 subfolders and as one folder's items.
python3 - "$root" <<'PY'
import os, sys
root = sys.argv[1]
for layout in ("tree", "flat"):
    base = os.path.join(root, "src-" + layout)
    for i in range(20000):
        folder = os.path.join(base, "many", "part%03d" % (i // 200)) if layout == "tree" else base
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
            f.write(b"x" * (1 + i % 100))
PY

now() { date +%s.%N; }

# One run: starts the program on SOURCE with an empty destination on the other side, starts the copy (when
# COPY is 1), quits (HOW: "signal", SIGTERM; "keys", Ctrl+Q in the window, which the copy's click focused)
# and prints the seconds until the process has ended.
one_run() {
    local source=$1 copies=$2 how=${3:-signal} run
    run=$(mktemp -d "$root/run.XXXXXX")
    export HOME=$run/home XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache
    export XDG_RUNTIME_DIR=$run/runtime
    mkdir -p "$HOME/Downloads" "$XDG_RUNTIME_DIR" "$run/dst"
    chmod 700 "$XDG_RUNTIME_DIR"
    "$app" "$source" >/dev/null 2>&1 &
    app_pid=$!
    local window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null | head -1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    "$app" "pallesk://open?path=$run/dst&placement=other" >/dev/null 2>&1
    sleep 1
    if [ "$copies" = 1 ]; then
        xdotool mousemove --window "$window" 300 400 click 1
        sleep 0.5
        xdotool key ctrl+a
        sleep 0.3
        xdotool key F5
        for _ in $(seq 300); do
            [ "$(find "$run/dst" -type f | head -200 | wc -l)" -ge 200 ] && break
            sleep 0.05
        done
    fi
    local start end
    start=$(now)
    if [ "$how" = keys ]; then
        xdotool key ctrl+q
    else
        kill -TERM "$app_pid"
    fi
    while kill -0 "$app_pid" 2>/dev/null; do
        sleep 0.005
        if awk -v a="$start" -v b="$(now)" 'BEGIN { exit !(b - a > 30) }'; then
            kill -9 "$app_pid"
            break
        fi
    done
    end=$(now)
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    rm -rf "$run"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

missed=0
report() {
    local name=$1 source=$2 copies=$3 how=${4:-signal} times=() i s
    for ((i = 0; i < runs; i++)); do
        times+=("$(one_run "$source" "$copies" "$how")")
    done
    s=$(printf '%s\n' "${times[@]}" | median)
    echo "$name runs: ${times[*]} s (median $s s; goal below 2 s)"
    echo "$name: ours=$s"
    awk -v s="$s" 'BEGIN { exit !(s < 2) }' || missed=1
}

report quit_idle "$root/src-flat" 0
report quit_copy_tree "$root/src-tree" 1
report quit_copy_flat "$root/src-flat" 1
report quit_copy_flat_keys "$root/src-flat" 1 keys
exit $missed
