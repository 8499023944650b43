#!/bin/sh
# Runs a program against a keyring of its own: a private D-Bus session with gnome-keyring's Secret Service
# (secrets only) unlocked with a test password, under a private HOME that is removed afterwards. The daemon is
# waited for on the bus (never a fixed sleep) and stopped by its pid.
set -eu
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run-with-keyring: $tool is not installed (scripts/install-deps installs it)" >&2
        exit 1
    fi
done
home=$(mktemp -d "${TMPDIR:-/tmp}/pallesk-keyring.XXXXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
dbus-run-session -- sh -c '
    printf "%s" "pallesk-test-password" |
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
    daemon=$!
    answered=false
    for _ in $(seq 1 400); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true"; then
            answered=true
            break
        fi
        kill -0 "$daemon" 2>/dev/null || break
        sleep 0.05
    done
    if [ "$answered" != true ]; then
        echo "run-with-keyring: gnome-keyring-daemon did not answer:" >&2
        cat "$HOME/keyring.log" >&2
        kill "$daemon" 2>/dev/null
        exit 1
    fi
    status=0
    "$@" || status=$?
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null || true
    exit "$status"
' run-with-keyring "$@"
