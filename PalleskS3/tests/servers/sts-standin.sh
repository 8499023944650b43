#!/usr/bin/env bash
# A loopback stand-in for AWS STS AssumeRole (no real STS can run here), on port 0 of the launcher.
# It verifies every request's Signature Version 4 with @smithy/signature-v4 against the keys it knows: the base
# keys STANDIN-BASE / standin-base-secret and the temporary keys it hands out (the AssumeRole response example
# of the STS API Reference). Role ARNs ending in ":role/denied" get the published error form (403), ending in
# ":role/unavailable" an HTML page (503). A signature that does not match gets STS's SignatureDoesNotMatch
# answer (403). Anything else unexpected is refused with 400 and logged as
# "UNEXPECTED". Each accepted call is written to FOLDER/calls.log as "RoleArn AccessKeyId".
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
exec node "$here/sts-standin.cjs" "$(port 0)" "$folder" "$scripts/node_modules" "$here/../data"
