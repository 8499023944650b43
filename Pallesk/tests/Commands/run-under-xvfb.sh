#!/bin/sh
# Runs a test program on a private Xvfb display: a free display that Xvfb picks itself and names once it
# accepts clients (so tests started together never share one, nor take another's), no TCP, gone when the
# program ends.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed; running without an X server"
    exec "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pallesk-xvfb.XXXXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 400); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
display=$(cat "$work/display")
if [ -z "$display" ]; then
    echo "run-under-xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=":${display}" QT_QPA_PLATFORM=xcb "$@"
