#!/usr/bin/env bash
# Pure-FTPd on port 0, a second FTP server beside vsftpd: plain FTP, and explicit TLS after AUTH TLS, logging in
# the system accounts of make-test-accounts (needs root). Its package conflicts with vsftpd's (one ftp-server
# per system), so scripts/install-deps unpacks its program into pure-ftpd-package/ here and never installs it:
# no daemon, inetd entry or config of the system. It lists with MLSD (times to the second) and refuses a name it
# won't store with 553. Passive ports come from the launcher's range; the certificate is signed by
# FOLDER/tls/ca.pem. PALLESK_PURE_FTPD_OPTIONS adds options (-x: names beginning with a dot can't be written).
# Data: FOLDER/data, writable by both accounts. Transfers: FOLDER/transfers.log.
# pallesk-port-range: 16
source "$(dirname "$0")/common.sh"
read -r range_first range_last <<< "${PALLESK_SERVER_RANGE:?pure-ftpd.sh needs a passive port range}"
program="$scripts/pure-ftpd-package/usr/sbin/pure-ftpd"
if [ ! -x "$program" ]; then
    echo "pure-ftpd.sh: $program is missing: run scripts/install-deps" >&2
    exit 2
fi
ensure_test_accounts
make_certificates "$folder/tls"
make_shared_data_folder "$folder/data"
# -l unix: the system's accounts; -E: no anonymous logins; -u 1: not root; -H: no name look-ups;
# -Y 1: TLS when the client asks for it.
# shellcheck disable=SC2086
exec "$program" -S "127.0.0.1,$(port 0)" -p "$range_first:$range_last" -l unix -E -u 1 -H -Y 1 \
    -2 "$folder/tls/server.pem,$folder/tls/server.key" -O "clf:$folder/transfers.log" \
    ${PALLESK_PURE_FTPD_OPTIONS:-}
