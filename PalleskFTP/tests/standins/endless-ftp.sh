#!/usr/bin/env bash
# A loopback stand-in for an FTP server whose folder listings never end, which no real server does: pyftpdlib
# (Debian's python3) with the one virtual user of pyftpdlib.sh (palleskpw, password pallesk-test-password) at
# home in FOLDER/data, whose MLSD of these folders goes on for ever:
#   /endless    new names, as fast as they go
#   /paced      new names, 200 every 20 ms (a count that rises)
#   /repeating  the same 1000 names again and again
#   /unbroken   one line that never ends
#   /refused    "." again and again, a name no listing takes
# Everything else is pyftpdlib's own. Passive ports from the launcher's range. Log: FOLDER/ftp.log; each of
# those listings that ends (the client closed its data connection) adds "ended FOLDER" to FOLDER/listings.log.
# pallesk-port-range: 8
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
read -r range_first range_last <<< "${PALLESK_SERVER_RANGE:?endless-ftp.sh needs a passive port range}"
mkdir -p "$folder/data/endless" "$folder/data/paced" "$folder/data/repeating" "$folder/data/unbroken" \
    "$folder/data/refused"
echo "notes" > "$folder/data/notes.txt"
exec /usr/bin/python3 "$(dirname "$0")/endless-ftp.py" "$folder/data" "$(port 0)" "$range_first" \
    "$range_last" "$folder/ftp.log" "$folder/listings.log"
