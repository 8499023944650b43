#!/bin/sh
# usage: run-in-notification-session.sh dunst|none PROGRAM [ARGS...]
# Runs a test program in a private D-Bus session of its own (test-session-bus.conf: nothing is started on
# demand) with gnome-keyring's Secret Service (secrets only, unlocked with a test password) under a private
# HOME, and dbus-monitor recording every call to the notification interface into $PALLESK_NOTIFY_LOG. With
# "dunst", dunst runs on a private Xvfb display as the notification server (a test rule keeps low-urgency
# notifications in its history without showing them); with "none" the session has no notification server. Every daemon is waited for on
# the bus or its socket (never a fixed sleep) and stopped by its pid. Listing the cases runs the program as is.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${PALLESK_IN_NOTIFICATION_SESSION:-}" != 1 ]; then
    mode=$1
    shift
    for argument in "$@"; do
        [ "$argument" = --gtest_list_tests ] && exec "$@"
    done
    for tool in dbus-run-session dbus-send dbus-monitor gnome-keyring-daemon; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$0: $tool is not installed (scripts/install-deps)" >&2; exit 1; }
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/pallesk-notify.XXXXXXXX")
    xvfb=
    cleanup() {
        if [ -n "$xvfb" ]; then
            kill "$xvfb" 2>/dev/null || true
            wait "$xvfb" 2>/dev/null || true
        fi
        rm -rf "$work"
    }
    trap cleanup EXIT
    export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" && mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
    unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DBUS_SESSION_BUS_ADDRESS
    if [ "$mode" = dunst ]; then
        for tool in Xvfb dunst dunstctl; do
            command -v "$tool" >/dev/null 2>&1 || { echo "$0: $tool is not installed (scripts/install-deps)" >&2; exit 1; }
        done
        # Xvfb picks a free display itself and names it once it accepts clients.
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
        xvfb=$!
        for _ in $(seq 1 600); do
            [ -s "$work/display" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.05
        done
        display=$(cat "$work/display")
        if [ -z "$display" ]; then
            echo "$0: Xvfb did not start:" >&2
            cat "$work/xvfb.log" >&2
            exit 1
        fi
        export DISPLAY=":$display"
    fi
    status=0
    PALLESK_IN_NOTIFICATION_SESSION=1 PALLESK_SESSION_WORK="$work" \
        dbus-run-session --config-file="$here/test-session-bus.conf" -- "$0" "$mode" "$@" || status=$?
    exit "$status"
fi

# Inside the session.
mode=$1
shift
work=$PALLESK_SESSION_WORK
pids=
stop_all() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
wait_for_name() {
    name=$1
    daemon=$2
    for _ in $(seq 1 400); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q "boolean true"; then
            return 0
        fi
        kill -0 "$daemon" 2>/dev/null || break
        sleep 0.05
    done
    echo "$0: $name did not appear on the bus:" >&2
    cat "$work"/*.log >&2
    exit 1
}

printf "%s" "pallesk-test-password" |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
keyring=$!
pids="$keyring"
wait_for_name org.freedesktop.secrets "$keyring"

if [ "$mode" = dunst ]; then
    cat >"$work/dunstrc" <<'RC'
# dunst would fold identical notifications into one; the tests count each that arrives.
[global]
    markup = full
    stack_duplicates = false
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
# Quiet notifications go to the history without a pop-up.
[quiet]
    msg_urgency = low
    skip_display = true
RC
    dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
    dunst=$!
    pids="$pids $dunst"
    wait_for_name org.freedesktop.Notifications "$dunst"
fi
export PALLESK_NOTIFY_LOG="$work/notify-calls.log"
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications'" \
    >"$PALLESK_NOTIFY_LOG" 2>"$work/monitor.log" &
monitor=$!
pids="$pids $monitor"
# The monitor's first lines (the bus naming it) show that it listens.
for _ in $(seq 1 400); do
    [ -s "$PALLESK_NOTIFY_LOG" ] && break
    sleep 0.05
done
status=0
"$@" || status=$?
exit "$status"
