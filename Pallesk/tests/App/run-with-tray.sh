#!/bin/sh
# Runs a test program on a private Xvfb display with a window manager that lists its clients (openbox) and a
# tray host (trayer): a free display Xvfb picks, no TCP, everything stopped by its pid when
# the program ends. The window manager is waited for on the root window (never a fixed sleep); the program
# waits for the tray itself.
set -u
for tool in Xvfb openbox trayer xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run-with-tray: $tool is not installed (scripts/install-deps installs it)" >&2
        exit 1
    fi
done
config=$(mktemp -d "${TMPDIR:-/tmp}/pallesk-tray.XXXXXXXX")
pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$config"' EXIT
# Xvfb picks a free display itself and names it once it accepts clients, so tests started together never
# share one.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$config/display" >/dev/null 2>&1 &
pids="$!"
for _ in $(seq 1 600); do
    [ -s "$config/display" ] && break
    sleep 0.05
done
display=$(cat "$config/display")
if [ -z "$display" ]; then
    echo "run-with-tray: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":${display}"
HOME="$config" openbox >/dev/null 2>&1 &
pids="$! $pids"
for _ in $(seq 1 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
pids="$! $pids"
QT_QPA_PLATFORM=xcb "$@"
