#!/bin/sh
# A stand-in for the push services' HTTP endpoints on 127.0.0.1 (started by TestServer with FOLDER and one
# port in PALLESK_SERVER_PORTS). Every request is appended to FOLDER/requests.jsonl before it is answered;
# answers come from FOLDER/answers.json (path -> {"status", "body", "headers"}), else 200 with "{}".
# pallesk-ports: 1
set -eu
folder=${1:?usage: $0 FOLDER}
exec /usr/bin/python3 "$(dirname "$0")/push-standin.py" "$folder" "$PALLESK_SERVER_PORTS"
