#!/usr/bin/env bash
# Recaptures the multistatus answers the parser tables read (answers/*.xml) from apache2 with curl: starts
# TestSupport/servers/apache2.sh on free ports in a temporary folder, fills a folder, saves the PROPFIND
# answers, stops the server it started. Run it from anywhere; it rewrites the files next to it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
servers=$(cd "$here/../../TestSupport/servers" && pwd)
work=$(mktemp -d)
chmod 755 "$work" # apache2 workers run as another user under root
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
ports="$(free_port) $(free_port) $(free_port)"
PALLESK_SERVER_PORTS="$ports" setsid "$servers/apache2.sh" "$work" > "$work/server.log" 2>&1 &
server=$!
trap 'kill -- -$server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$work"' EXIT
http=${ports%% *}
base="http://127.0.0.1:$http"
for _ in $(seq 300); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

body='<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:resourcetype/><d:getcontentlength/><d:getlastmodified/><d:getcontenttype/><d:creationdate/><d:getetag/></d:prop></d:propfind>'
quota='<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:quota-available-bytes/></d:prop></d:propfind>'
curl -sf -X MKCOL "$base/listed/" > /dev/null
curl -sf -X MKCOL "$base/listed/Sub%20folder/" > /dev/null
printf 'ten bytes!' | curl -sf -T - "$base/listed/with%20space.txt" > /dev/null
printf '' | curl -sf -T - "$base/listed/100%25+%C3%A9.bin" > /dev/null
printf 'hidden' | curl -sf -T - "$base/listed/.hidden" > /dev/null
propfind() { curl -sf -X PROPFIND -H "Depth: $1" -H 'Content-Type: application/xml; charset=utf-8' --data "$2" "$3"; }
propfind 1 "$body" "$base/listed/" > "$here/answers/listing.xml"
propfind 0 "$body" "$base/listed/with%20space.txt" > "$here/answers/file.xml"
propfind 0 "$quota" "$base/listed/" > "$here/answers/quota.xml"
echo "captured: $(ls "$here/answers")"
