#!/usr/bin/env bash
# Times the transfer engine's cross-provider stream (bench/transfer_copy: two local providers of different
# identity) against cp on the same disk: one 1 GiB file against `cp`, and 20,000 small files in 100 folders
# against `cp -r`. Each figure is the best of three runs, with the page cache warm and `sync` before each run
# (outside the timing). Targets: ratio at most 1.3 for the large file, 0.7 for the small files (local
# providers take several streams, so the 100 folders stream on several threads).
#   bench/transfer.sh [BUILD_DIR]   (default: build; the work folder goes inside it, on the build disk)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/transfer_copy"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run scripts/build (or cmake --build $build --target transfer_copy) first." >&2
    exit 1
fi
tool=$(realpath "$tool")
work=$(mktemp -d "$(realpath "$build")/transfer-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/big.bin"
mkdir "$work/small"
perl -e '
    my ($root) = @ARGV;
    srand(6);
    for my $folder (1 .. 100) {
        mkdir "$root/d$folder" or die "mkdir: $!";
        for my $file (1 .. 200) {
            open(my $out, ">", "$root/d$folder/f$file.txt") or die "open: $!";
            print $out "x" x (512 + int(rand(7680)));
            close $out;
        }
    }' "$work/small"
cat "$work/big.bin" >/dev/null
find "$work/small" -type f -exec cat {} + >/dev/null

# best_of_three COMMAND...: the fastest of three runs into a fresh, empty "$work/out", in seconds.
best_of_three() {
    local best="" start end elapsed
    for _ in 1 2 3; do
        rm -rf "$work/out"
        mkdir "$work/out"
        sync
        start=$(date +%s%N)
        "$@"
        end=$(date +%s%N)
        elapsed=$((end - start))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

report() {
    awk -v name="$1" -v ours="$2" -v peer="$3" \
        'BEGIN { printf "%s: ours=%.3fs peer=%.3fs ratio=%.2f\n", name, ours, peer, ours / peer }'
}

ours=$(best_of_three "$tool" "$work/big.bin" "$work/out")
cmp -s "$work/big.bin" "$work/out/big.bin" || { echo "the copy differs from its source" >&2; exit 1; }
peer=$(best_of_three cp "$work/big.bin" "$work/out/")
report copy_engine_1g "$ours" "$peer"

ours=$(best_of_three "$tool" "$work/small" "$work/out")
diff -r -q "$work/small" "$work/out/small" >/dev/null || { echo "the copied tree differs from its source" >&2; exit 1; }
peer=$(best_of_three cp -r "$work/small" "$work/out/")
report copy_engine_small "$ours" "$peer"
