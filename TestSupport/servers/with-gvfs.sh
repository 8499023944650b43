#!/usr/bin/env bash
# Runs a command with the desktop's virtual file system of its own: a private D-Bus session (gvfsd starts
# there on first use) and a private XDG_RUNTIME_DIR, so gvfsd-fuse mounts under $PALLESK_GVFS_FUSE and never
# touch the user's session. Whatever the command mounted is unmounted at the end.
#   with-gvfs.sh COMMAND [ARGUMENTS...]
set -euo pipefail
runtime=$(mktemp -d "${TMPDIR:-/tmp}/pallesk-gvfs-XXXXXX")
chmod 0700 "$runtime"
cleanup() {
    if mountpoint -q "$runtime/gvfs" 2>/dev/null; then
        fusermount -u -z "$runtime/gvfs" 2>/dev/null || umount -l "$runtime/gvfs" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
export PALLESK_GVFS_FUSE=$runtime/gvfs
# Only the plain volume monitor: the others need udisks and friends on the bus and only print warnings.
export GIO_USE_VOLUME_MONITOR=unix
export NO_AT_BRIDGE=1
status=0
dbus-run-session -- bash -c '
    status=0
    "$@" || status=$?
    # Unmount what the command left mounted while gvfsd still answers.
    gio mount --list 2>/dev/null | sed -n "s/^Mount([0-9]*): .* -> \(.*\)$/\1/p" | while read -r uri; do
        gio mount --unmount "$uri" >/dev/null 2>&1 || true
    done
    exit $status
' with-gvfs "$@" || status=$?
exit $status
