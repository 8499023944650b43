#!/usr/bin/env bash
# Times the SFTP provider through the transfer engine against OpenSSH's sftp (same cipher) on the test sshd:
# download_1g and upload_1g (targets: ratio at most 1.0) and list_10k, 10,000 entries of which 1,000 links,
# against `sftp ls -l` (target 1.5). Best of three each; prints the peak RSS of our side. Needs root (the
# sshd script logs in the test accounts) and the set-up's accounts (TestSupport/servers/make-test-accounts).
# Then list_endless_rss in a process of its own: a folder whose READDIR never ends (a stand-in over pipes)
# listed until the bound of 5,000,000 listed items ends it (our peak resident memory: under 1,024 MiB; no
# peer lists such a folder to its end). The script fails when a case misses its target.
#   bench/sftp.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/sftp_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target sftp_bench) first." >&2
    exit 1
fi
cd "$build"
status=0
"$(realpath "bench/sftp_bench")" || status=$?
"$(realpath "bench/sftp_bench")" list_endless_rss || status=$?
exit "$status"
