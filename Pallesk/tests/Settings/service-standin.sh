#!/usr/bin/env bash
# A loopback stand-in for the web service that takes feedback and usage reports (no such service exists to
# run here), over HTTPS with the per-run test CA (FOLDER/tls/ca.pem). It takes POST /v1/feedback and POST
# /v1/usage only; each request is appended to FOLDER/requests.jsonl before it is answered. Answers come from
# FOLDER/answers.json (path -> {"status", "body", "contentType"} or {"silent": true}: read the request and
# never answer), else 201 with an empty body. Any other method or path is refused with 400 and logged as
# "UNEXPECTED".
# pallesk-ports: 1
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
make_certificates "$folder/tls"
exec /usr/bin/python3 "$here/service-standin.py" "$folder" "$(port 0)"
