#!/usr/bin/env bash
# A loopback stand-in for a WebDAV server that answers what apache2 never does, and nothing else:
#   the probe and the connection check of /dav/, and its listing (portal/ and relative/);
#   PROPFIND Depth 1 of /dav/loop/: a listing that names the folder's parent through dot segments, items of
#     another host and of another folder;
#   PROPFIND Depth 1 of /dav/huge/: 600 MB of a single text (for bench/webdav.sh's memory case);
#   COPY of /dav/partial/ answered with 207 (a member failed), with the lookups and the DELETE around it
#     (logged in FOLDER/requests.log);
#   DELETE of /dav/chatty (and its lookup) answered with 300 MB of text;
#   PROPFIND Depth 1 of /dav/dup/: a listing that names x as a folder and then as a file, and the file y
#     three times in two forms of its href (the lookups of /dav/dup and y, GET of y and the listing of the
#     folder x answered too).
#   PROPFIND Depth 1 of /dav/relative/: a listing whose hrefs are relative references ("file.txt", "sub/");
#   PROPFIND of /dav/portal/ answered 200 with an HTML page (a login portal), Depth 1 of /dav/page207/
#     answered 207 with one, and Depth 1 of /dav/garbled/ with a multistatus that breaks off.
# Any other request gets a 500 and a line in FOLDER/unexpected.log.
# pallesk-ports: 1
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
exec /usr/bin/python3 "$(dirname "$0")/hostile-webdav.py" "$(port 0)" "$folder/unexpected.log" \
    "$folder/requests.log"
