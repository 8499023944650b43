#!/usr/bin/env bash
# pallesk-ports: 2
# A loopback stand-in for what s3rver lacks, path-style on the first port; the second port is the target of
# a redirection and logs whatever reaches it to FOLDER/second.log. Every request's Signature Version 4 is
# verified with @smithy/signature-v4 against the keys S3RVER / S3RVER; a wrong signature gets S3's
# SignatureDoesNotMatch (403). Each accepted request is written to FOLDER/requests.log as
# "METHOD PATH?QUERY region=R [range=…] [body=…]". Anything unexpected is refused with 400 and logged as
# "UNEXPECTED" in FOLDER/unexpected.log. The buckets and what they answer are listed in s3-standin.cjs.
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
exec node "$here/s3-standin.cjs" "$(port 0)" "$(port 1)" "$folder" "$scripts/node_modules"
