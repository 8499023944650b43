#!/usr/bin/env bash
# A stand-in for what Debian's engine cannot show: an engine of API 1.45 on the Unix socket FOLDER/engine.sock
# (docker-standin.py). It answers only the requests it knows and fails loudly on anything else.
# pallesk-socket: engine.sock
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
exec python3 "$(dirname "$0")/docker-standin.py" "$folder/engine.sock" "$folder/requests.log"
