#!/usr/bin/env bash
# A loopback stand-in for a WebDAV server at /dav/ whose folder listings never end, which no real server
# does (its answers have no length and go on until the client leaves):
#   PROPFIND Depth 1 of /dav/endless/    a response of a new file after another, as fast as they go
#   PROPFIND Depth 1 of /dav/paced/      new files, 200 every 20 ms (a count that rises)
#   PROPFIND Depth 1 of /dav/repeating/  one file's response again and again (bytes that name no new item)
# Depth 0 of /dav/ and of those folders, and Depth 1 of /dav/ (the three folders and notes.txt), are answered
# as a server would; any other request gets a 500. Each of those listings that ends (the client went) adds
# "ended PATH" to FOLDER/listings.log.
# pallesk-ports: 1
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
exec /usr/bin/python3 "$(dirname "$0")/endless-webdav.py" "$(port 0)" "$folder/listings.log"
