#!/bin/sh
# secret-tool against the private keyring: store, look up, clear.
set -eu
printf '%s' 'smoke secret' | secret-tool store --label='Pallesk smoke test' service pallesk-smoke account tester
test "$(secret-tool lookup service pallesk-smoke account tester)" = 'smoke secret'
secret-tool clear service pallesk-smoke account tester
if secret-tool lookup service pallesk-smoke account tester >/dev/null 2>&1; then
    echo "the secret outlived clear" >&2
    exit 1
fi
echo "secret stored, found and cleared"
