#!/usr/bin/env bash
# s3rver (npm, installed by scripts/install-deps from package-lock.json) on port 0, data in FOLDER/s3.
# Credentials: access key S3RVER, secret S3RVER, any region. s3rver checks the access key of a Signature
# Version 4 request but not its signature: a signing fault shows only against s3-request.mjs or test vectors.
# PALLESK_S3RVER_BUCKETS="a b": buckets made at start.
# PALLESK_S3RVER_TLS=1: https with a certificate signed by FOLDER/tls/ca.pem.
source "$(dirname "$0")/common.sh"
s3rver="$scripts/node_modules/.bin/s3rver"
if [ ! -x "$s3rver" ]; then
    echo "s3rver is not installed: run scripts/install-deps (npm ci in TestSupport/servers)" >&2
    exit 2
fi
arguments=(--directory "$folder/s3" --address 127.0.0.1 --port "$(port 0)" --no-vhost-buckets)
for bucket in ${PALLESK_S3RVER_BUCKETS:-}; do
    arguments+=(--configure-bucket "$bucket")
done
if [ "${PALLESK_S3RVER_TLS:-}" = 1 ]; then
    make_certificates "$folder/tls"
    arguments+=(--key "$folder/tls/server.key" --cert "$folder/tls/server.pem")
fi
mkdir -p "$folder/s3"
exec node --openssl-legacy-provider -r "$scripts/s3rver-fixes.cjs" "$s3rver" "${arguments[@]}"
