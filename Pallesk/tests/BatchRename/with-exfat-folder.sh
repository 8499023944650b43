#!/usr/bin/env bash
# Runs a test command with PALLESK_EXFAT_FOLDER naming a folder on an exFAT file system: an image made by
# mkfs.exfat on a loop device, mounted by mount.exfat-fuse in a mount namespace of the command's own
# (unshare -m), so nothing shows outside it. Needs root, losetup, exfatprogs and exfat-fuse; without them
# the command runs without the variable and its tests skip.
set -u
if [[ $(id -u) != 0 ]] || ! command -v mkfs.exfat >/dev/null || ! command -v mount.exfat-fuse >/dev/null ||
    ! command -v losetup >/dev/null; then
    exec "$@"
fi
work=$(mktemp -d /tmp/pallesk-exfat.XXXXXX)
device=""
cleanup() {
    [[ -n $device ]] && losetup -d "$device"
    rm -rf "$work"
}
trap cleanup EXIT
truncate -s 16M "$work/image" && mkfs.exfat "$work/image" >/dev/null 2>&1 || { "$@"; exit $?; }
device=$(losetup -f --show "$work/image") || { device=""; "$@"; exit $?; }
mkdir "$work/mount"
unshare -m bash -c 'mount.exfat-fuse "$1" "$2" >/dev/null 2>&1 || exec "${@:3}"
    PALLESK_EXFAT_FOLDER="$2" "${@:3}"; status=$?; umount "$2"; exit $status' \
    with-exfat "$device" "$work/mount" "$@"
