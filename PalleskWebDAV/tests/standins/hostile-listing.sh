#!/usr/bin/env bash
# A loopback stand-in for a WebDAV server whose listing names items it may not: the folder's parent through
# dot segments, items of another host and of another folder. apache2 never answers such hrefs, so this
# answers them, and nothing else: the probe and the connection check of /dav/, one PROPFIND Depth 1 of
# /dav/loop/, and one of /dav/huge/ answered with 600 MB of a single text (for bench/webdav.sh's memory
# case). Any other request gets a 500 and a line in FOLDER/unexpected.log.
# pallesk-ports: 1
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
exec /usr/bin/python3 "$(dirname "$0")/hostile-listing.py" "$(port 0)" "$folder/unexpected.log"
