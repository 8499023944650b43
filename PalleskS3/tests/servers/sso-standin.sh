#!/usr/bin/env bash
# A loopback stand-in for the IAM Identity Center OIDC and portal services (none can run here), on port 0 of
# the launcher, after RFC 8628: client registration, device authorization, token polling, refresh, and
# GetRoleCredentials. Hosts (the HTTP client keeps them in the Host header): oidc.REGION.amazonaws.com and
# portal.sso.REGION.amazonaws.com.
# The start URL's "script" query item lists the answers to the token polls in order (pending, slow_down,
# denied, expired, ok); interval and expiresIn items set the device authorization's answer (interval=none
# leaves it out; page=http makes it name an http page). Bearer tokens are accepted when the stand-in issued
# them or PALLESK_SSO_TOKENS lists them; refresh tokens likewise (PALLESK_SSO_REFRESH_TOKENS), and clients
# "ID:SECRET" (PALLESK_SSO_CLIENTS). Roles:
# "Broken" answers 500 with a message, "Garbage" 200 with a page that is no JSON, "Hang" never answers.
# Every request is logged to FOLDER/requests.log as "METHOD PATH"; anything unexpected is refused with 400 and
# logged as "UNEXPECTED".
source "$(dirname "$0")/../../../TestSupport/servers/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
exec node "$here/sso-standin.cjs" "$(port 0)" "$folder"
