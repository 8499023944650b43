#!/usr/bin/env bash
# Times the S3 provider through the transfer engine against rclone (16 MiB chunks, upload concurrency 4, path
# style) on the same s3rver: upload_1g (multipart) and download_1g (targets: ratio at most 1.0), list_100k keys
# in one folder (1.2) and delete_10k (1.0). Best of three each; prints the peak RSS of our side. s3rver bounds
# both sides. Then the small-file trees (upload_2k_small, best of five: at most 0.5), and the peak memory of listings from
# the S3 stand-in: list_1m_rss, 1,000,000 keys in one folder (under 300 MiB), and list_endless_rss and
# download_endless_rss, a folder whose listing never ends, listed and copied down until the bound of 5,000,000
# listed items ends them (under 1 GiB each). The tool exits 1 when a case misses its target.
# PALLESK_S3_BENCH_BYTES, PALLESK_S3_BENCH_LIST and PALLESK_S3_BENCH_DELETE scale the cases down;
# PALLESK_BENCH_ONLY=case,case runs only those.
#   bench/s3.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/s3_bench"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target s3_bench) first." >&2
    exit 1
fi
if ! command -v rclone > /dev/null; then
    echo "rclone is not installed: run scripts/install-deps." >&2
    exit 1
fi
cd "$build"
exec "$(realpath "bench/s3_bench")"
