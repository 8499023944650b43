#!/usr/bin/env bash
# sshd on port 0 with its own config and a host key made for this run; no PAM. Needs root (it logs in the
# test accounts of make-test-accounts). What it leaves in FOLDER for clients:
#   ssh_config              Host "test" (127.0.0.1 and the port), the run's known_hosts, no agent, no other keys
#   known_hosts             the host key for [127.0.0.1]:PORT
#   client_key              a key without passphrase, authorized for palleskkey
#   client_key_passphrase   a key with passphrase pallesk-key-passphrase, authorized for palleskkey
#   data/                   a folder both accounts can write (group pallesktest)
#   sshd.log                sshd's log
# palleskpw logs in with its password only. Clients must clear SSH_AUTH_SOCK and pass -F ssh_config, so
# root's own ~/.ssh never affects a result.
source "$(dirname "$0")/common.sh"
listen=$(port 0)
ensure_test_accounts
mkdir -p /run/sshd
chmod 0755 /run/sshd

ssh-keygen -q -t ed25519 -N '' -C "pallesk test host" -f "$folder/host_ed25519"
ssh-keygen -q -t ed25519 -N '' -C "pallesk test client" -f "$folder/client_key"
ssh-keygen -q -t ed25519 -N 'pallesk-key-passphrase' -C "pallesk test client with passphrase" \
    -f "$folder/client_key_passphrase"
mkdir -p "$folder/authorized_keys"
cat "$folder/client_key.pub" "$folder/client_key_passphrase.pub" > "$folder/authorized_keys/palleskkey"
echo "[127.0.0.1]:$listen $(cut -d' ' -f1,2 "$folder/host_ed25519.pub")" > "$folder/known_hosts"
make_shared_data_folder "$folder/data"

cat > "$folder/sshd_config" <<CONF
Port $listen
ListenAddress 127.0.0.1
HostKey $folder/host_ed25519
PidFile $folder/sshd.pid
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile $folder/authorized_keys/%u
StrictModes no
PermitRootLogin no
AllowUsers palleskpw palleskkey
UseDNS no
MaxStartups 64
MaxSessions 32
LogLevel VERBOSE
Subsystem sftp /usr/lib/openssh/sftp-server
CONF

write_ssh_client_config "$listen" publickey,password

exec /usr/sbin/sshd -D -f "$folder/sshd_config" -E "$folder/sshd.log"
