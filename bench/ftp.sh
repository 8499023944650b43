#!/usr/bin/env bash
# Times the FTP provider through the transfer engine against the curl command on the same test vsftpd
# (plain FTP): download_1g and upload_1g (targets: ratio at most 1.1) and list_10k, one folder of 10,000 files
# (target 1.5). Best of three each; prints how far our resident memory grew during the 1 GiB copies (goal:
# under 16 MiB). upload_2k_small and download_2k_small (a tree of 2,000 files of 8 KiB against lftp's mirror),
# also on a vsftpd with four passive ports (the cases ending in "_4ports"): target at most 0.5, the script
# fails when one misses it. Then list_1m in a process of its own: one folder of 1,000,000 files, with our peak
# resident memory printed beside the times (goal: under 400 MiB). Then list_endless_rss, also in a process of
# its own: a folder whose MLSD never ends (a stand-in on pyftpdlib) listed until the bound of 5,000,000
# listed items ends it (our peak resident memory: under 1,024 MiB, the script fails above; no peer lists such
# a folder to its end). Needs root (the vsftpd script logs in the test accounts).
#   bench/ftp.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/ftp_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target ftp_bench) first." >&2
    exit 1
fi
cd "$build"
status=0
"$(realpath "bench/ftp_bench")" || status=$?
"$(realpath "bench/ftp_bench")" list_1m || status=$?
"$(realpath "bench/ftp_bench")" list_endless_rss || status=$?
exit "$status"
