#!/usr/bin/env bash
# rclone's SFTP server (rclone serve sftp), an implementation of its own beside OpenSSH's, on port 0,
# serving FOLDER/data. It speaks SSH itself: a host key made for this run, public keys only. Run as root, it
# serves as the key account (palleskkey), so that the folders' permissions hold as on any server; otherwise as
# the user running it. What it leaves in FOLDER for clients:
#   ssh_config    Host "test" (127.0.0.1 and the port), the run's known_hosts, no agent, no other keys
#   known_hosts   the host key for [127.0.0.1]:PORT
#   client_key    a key without passphrase, authorized for any user name (rclone checks the key alone)
#   data/         the served folder, writable by the serving user; the client sees its absolute paths
#   rclone.log    rclone's log
# pallesk-ports: 1
source "$(dirname "$0")/common.sh"
listen=$(port 0)

ssh-keygen -q -t ed25519 -N '' -C "pallesk rclone host" -f "$folder/host_ed25519"
ssh-keygen -q -t ed25519 -N '' -C "pallesk rclone client" -f "$folder/client_key"
cp "$folder/client_key.pub" "$folder/authorized_keys"
echo "[127.0.0.1]:$listen $(cut -d' ' -f1,2 "$folder/host_ed25519.pub")" > "$folder/known_hosts"
mkdir -p "$folder/data" "$folder/cache"
: > "$folder/rclone.conf"
: > "$folder/rclone.log"

write_ssh_client_config "$listen" publickey

as_server=()
if running_as_root; then
    ensure_test_accounts
    chown -R palleskkey:pallesktest "$folder/data" "$folder/cache" "$folder/rclone.conf" "$folder/rclone.log" \
        "$folder/host_ed25519" "$folder/authorized_keys"
    as_server=(setpriv --reuid=palleskkey --regid=pallesktest --init-groups --reset-env)
fi

exec "${as_server[@]}" /usr/bin/rclone serve sftp "$folder/data" --addr "127.0.0.1:$listen" \
    --key "$folder/host_ed25519" --authorized-keys "$folder/authorized_keys" \
    --config "$folder/rclone.conf" --cache-dir "$folder/cache" --log-file "$folder/rclone.log" -v
