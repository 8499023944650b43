#!/usr/bin/env bash
# rclone's WebDAV server (rclone serve webdav), an implementation of its own beside apache2's mod_dav, on
# port 0 over https, serving FOLDER/dav at the root with Basic authentication for palleskpw (password
# pallesk-test-password). The certificate is signed by FOLDER/tls/ca.pem. Logs: FOLDER/rclone.log.
# pallesk-ports: 1
source "$(dirname "$0")/common.sh"
listen=$(port 0)

mkdir -p "$folder/dav" "$folder/cache"
make_certificates "$folder/tls"
: > "$folder/rclone.conf"
: > "$folder/rclone.log"

exec /usr/bin/rclone serve webdav "$folder/dav" --addr "127.0.0.1:$listen" \
    --cert "$folder/tls/server.pem" --key "$folder/tls/server.key" \
    --user palleskpw --pass pallesk-test-password \
    --config "$folder/rclone.conf" --cache-dir "$folder/cache" --log-file "$folder/rclone.log" -v
