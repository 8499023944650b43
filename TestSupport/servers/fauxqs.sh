#!/usr/bin/env bash
# fauxqs (npm, installed by scripts/install-deps from package-lock.json), a second S3 implementation, on port
# 0. It keeps everything in memory (FOLDER holds only its log) and checks no keys or signatures: any access
# key and secret are taken, any region. It takes request bodies of at most 11 MiB, so a multipart upload
# needs parts below that (S3Limits in the tests).
# PALLESK_S3RVER_BUCKETS="a b": buckets made at start (the name s3rver.sh reads, so a test starts either).
source "$(dirname "$0")/common.sh"
if [ ! -f "$scripts/node_modules/fauxqs/package.json" ]; then
    echo "fauxqs is not installed: run scripts/install-deps (npm ci in TestSupport/servers)" >&2
    exit 2
fi
# shellcheck disable=SC2086 # the bucket names are words
exec node "$scripts/fauxqs-server.mjs" "$(port 0)" ${PALLESK_S3RVER_BUCKETS:-}
