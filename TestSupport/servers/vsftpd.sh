#!/usr/bin/env bash
# vsftpd, two instances of one set-up (needs root: it logs in the test accounts of make-test-accounts):
#   port 0  plain FTP, and explicit TLS after AUTH TLS (both allowed)
#   port 1  implicit TLS (TLS from the first byte)
# Passive data ports come from the launcher's range (split between the two); the certificate is signed by
# FOLDER/tls/ca.pem, or self-signed (CN=$PALLESK_VSFTPD_SELF_SIGNED, a new key each run) when that is set.
# Data: FOLDER/data, writable by both accounts. Logs: FOLDER/vsftpd*.log with the protocol.
# PALLESK_VSFTPD_MAX_PER_IP sets max_per_ip (default 0: no limit).
# pallesk-ports: 2
# pallesk-port-range: 16
source "$(dirname "$0")/common.sh"
plain=$(port 0)
implicit=$(port 1)
read -r range_first range_last <<< "${PALLESK_SERVER_RANGE:?vsftpd.sh needs a passive port range}"
middle=$(((range_first + range_last) / 2))
ensure_test_accounts

make_certificates "$folder/tls"
if [ -n "${PALLESK_VSFTPD_SELF_SIGNED:-}" ]; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=$PALLESK_VSFTPD_SELF_SIGNED" -keyout "$folder/tls/server.key" -out "$folder/tls/server.pem" \
        2>/dev/null
    chmod 0644 "$folder/tls/server.key"
fi
make_shared_data_folder "$folder/data"
# The empty folder vsftpd's unprivileged side is jailed in: root's and not writable.
mkdir -p "$folder/empty"
chmod 0755 "$folder/empty"

write_config() {
    local name=$1 port=$2 first=$3 last=$4 implicit_ssl=$5
    cat > "$folder/$name.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
pam_service_name=vsftpd
nopriv_user=ftp
secure_chroot_dir=$folder/empty
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=$first
pasv_max_port=$last
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
max_per_ip=${PALLESK_VSFTPD_MAX_PER_IP:-0}
max_clients=0
dual_log_enable=YES
log_ftp_protocol=YES
vsftpd_log_file=$folder/$name.log
xferlog_file=$folder/$name-transfers.log
ssl_enable=YES
implicit_ssl=$implicit_ssl
rsa_cert_file=$folder/tls/server.pem
rsa_private_key_file=$folder/tls/server.key
ssl_ciphers=HIGH
require_ssl_reuse=NO
allow_anon_ssl=NO
force_local_logins_ssl=$implicit_ssl
force_local_data_ssl=NO
CONF
}
write_config vsftpd "$plain" "$range_first" "$middle" NO
write_config vsftpd-implicit "$implicit" "$((middle + 1))" "$range_last" YES

# Both in the background, so that one that fails (a port taken meanwhile) ends the script at once and the
# launcher tries other ports; the launcher stops the whole process group.
/usr/sbin/vsftpd "$folder/vsftpd.conf" &
/usr/sbin/vsftpd "$folder/vsftpd-implicit.conf" &
status=0
wait -n || status=$?
echo "a vsftpd instance ended (status $status)" >&2
exit 1
