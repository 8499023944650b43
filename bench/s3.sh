#!/usr/bin/env bash
# Times the S3 provider through the transfer engine against rclone (16 MiB chunks, upload concurrency 4, path
# style) on the same s3rver: upload_1g (multipart) and download_1g (targets: ratio at most 1.0), list_100k keys
# in one folder (1.2) and delete_10k (1.0). Best of three each; prints the peak RSS of our side. s3rver bounds
# both sides. Then the small-file trees, and list_1m_rss: the peak memory of listing 1,000,000 keys of the S3
# stand-in in one folder (target: under 400 MiB; the tool exits 1 beyond). PALLESK_S3_BENCH_BYTES,
# PALLESK_S3_BENCH_LIST and PALLESK_S3_BENCH_DELETE scale the cases down.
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
