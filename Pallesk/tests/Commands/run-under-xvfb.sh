#!/bin/sh
# Runs a test program on a private Xvfb display: the first free display number from 90 on, no TCP, gone
# when the program ends.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed; running without an X server"
    exec "$@"
fi
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
Xvfb ":${display}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.05
done
DISPLAY=":${display}" QT_QPA_PLATFORM=xcb "$@"
