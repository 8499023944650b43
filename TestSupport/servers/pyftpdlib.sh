#!/usr/bin/env bash
# An FTP server that lists with MLSD and MLST (pyftpdlib, run by Debian's python3) on port 0, for the
# machine-readable listings vsftpd lacks. One virtual user, palleskpw with password pallesk-test-password
# (no system account), at home in FOLDER/data; passive ports from the launcher's range. Log: FOLDER/ftp.log.
# pallesk-port-range: 8
source "$(dirname "$0")/common.sh"
read -r range_first range_last <<< "${PALLESK_SERVER_RANGE:?pyftpdlib.sh needs a passive port range}"
mkdir -p "$folder/data"
exec /usr/bin/python3 "$scripts/pyftpdlib-server.py" "$folder/data" "$(port 0)" "$range_first" "$range_last" \
    "$folder/ftp.log"
