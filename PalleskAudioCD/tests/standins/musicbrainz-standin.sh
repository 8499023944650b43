#!/usr/bin/env bash
# A loopback https stand-in for the disc-lookup web service and the cover archive, with recorded answers in
# the shapes of their JSON and redirects (musicbrainz-standin.py lists them). The certificate is signed by the
# run's test CA (FOLDER/tls/ca.pem). Each answered request's path, query and User-Agent go to
# FOLDER/requests.log; anything else gets a 500 and a line in FOLDER/unexpected.log.
# pallesk-ports: 1
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
make_certificates "$folder/tls"
exec /usr/bin/python3 "$(dirname "$0")/musicbrainz-standin.py" "$(port 0)" "$folder"
