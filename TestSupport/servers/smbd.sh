#!/usr/bin/env bash
# smbd from a private config on port 0 (needs root: it serves as the test account palleskpw of
# make-test-accounts, whose SMB password pallesk-test-password lives in this run's own passdb).
# Share "share" at FOLDER/share, writable by palleskpw; SMB2 and later only; no NetBIOS, no printers.
# Log: FOLDER/smbd.log. TestSupport/servers/with-gvfs.sh runs a command with gvfsd in a private D-Bus session
# to reach the share through the desktop's smb backend.
source "$(dirname "$0")/common.sh"
listen=$(port 0)
ensure_test_accounts

for dir in private lock state cache run run/ncalrpc; do
    mkdir -p "$folder/$dir"
done
chmod 0700 "$folder/private"
make_shared_data_folder "$folder/share"

cat > "$folder/smb.conf" <<CONF
[global]
    server role = standalone server
    workgroup = PALLESK
    smb ports = $listen
    interfaces = 127.0.0.1
    bind interfaces only = yes
    disable netbios = yes
    server min protocol = SMB2
    passdb backend = tdbsam:$folder/private/passdb.tdb
    private dir = $folder/private
    lock directory = $folder/lock
    state directory = $folder/state
    cache directory = $folder/cache
    pid directory = $folder/run
    ncalrpc dir = $folder/run/ncalrpc
    log file = $folder/smbd.log
    log level = 1
    max log size = 0
    load printers = no
    printing = bsd
    printcap name = /dev/null
    disable spoolss = yes
    usershare max shares = 0
    map to guest = never
    restrict anonymous = 2

[share]
    path = $folder/share
    read only = no
    valid users = palleskpw
CONF

printf 'pallesk-test-password\npallesk-test-password\n' |
    smbpasswd -c "$folder/smb.conf" -s -a palleskpw >/dev/null
exec /usr/sbin/smbd --foreground --no-process-group --debug-stdout --configfile="$folder/smb.conf"
