#!/usr/bin/env bash
# The sshd of TestSupport/servers/sshd.sh (same port, keys and data folder) in a mount namespace of its own,
# where FOLDER/data/full is a tmpfs of 2 MiB: a disk that fills up. Nothing outside the namespace sees it.
# pallesk-ports: 1
set -euo pipefail
folder=$1
servers="$(cd "$(dirname "$0")/../../TestSupport/servers" && pwd)"
mkdir -p "$folder/data/full"
exec unshare --mount --propagation private -- bash -c \
    'mount -t tmpfs -o size=2m,mode=1777 pallesk-full "$1/data/full" && exec "$2/sshd.sh" "$1"' \
    bash "$folder" "$servers"
