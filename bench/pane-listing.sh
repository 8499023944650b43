#!/usr/bin/env bash
# Lists a folder of 100,000 entries in a pane (bench/pane_listing: from the navigation to the pane's model
# holding every row, in a window on the offscreen platform) and with ls on the same folder, each the best of
# three runs (a process each) with the cache warm, and prints the times, their ratio and the largest peak
# resident size of the pane's processes. Targets: ratio at most 0.4, peak below 120 MiB, also after ten visits
# of the folder in one process (the exit status is 1 when one is missed).
# GNU ls reads its options in order, and -f after -l turns the long format off again: "ls -l -f" prints the
# names alone without a single stat. The pane stats every entry, so the ratio is taken against the unsorted
# long listing "ls -f -l"; the names-only figure is printed beside it for reference.
#   bench/pane-listing.sh [BUILD_DIR] [ENTRIES]   (default: build, 100000; the folder goes inside BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
entries=${2:-100000}
tool="$build/bench/pane_listing"
if [ ! -x "$tool" ]; then
    echo "The benchmark is not built: run scripts/build (or cmake --build $build --target pane_listing) first." >&2
    exit 1
fi
tool=$(realpath "$tool")
work=$(mktemp -d "$(realpath "$build")/pane-listing.XXXXXX")
trap 'rm -rf "$work"' EXIT

folder="$work/folder"
mkdir "$folder"
# Files of a few sizes and every hundredth a folder, with names of varied length.
perl -e '
    my ($root, $count) = @ARGV;
    for my $index (1 .. $count) {
        my $name = sprintf("%s/entry %06d %s", $root, $index, "x" x ($index % 17));
        if ($index % 100 == 0) { mkdir $name or die "mkdir: $!"; next; }
        open(my $out, ">", "$name.dat") or die "open: $!";
        print $out "y" x ($index % 1000);
        close $out;
    }' "$folder" "$entries"
ls -l -f "$folder" >/dev/null

# best_of_three COMMAND...: the fastest of three runs, in milliseconds.
best_of_three() {
    local best="" start end elapsed
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        elapsed=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}
long_ms=$(best_of_three ls -f -l "$folder")
names_ms=$(best_of_three ls -l -f "$folder")

pane_ms="" peak=0 rows=0
for _ in 1 2 3; do
    report=$("$tool" "$folder" 1 2>/dev/null)
    rows=$(awk '/^rows/ { print $2 }' <<<"$report")
    run_ms=$(awk '/^best_ms/ { print $2 }' <<<"$report")
    run_peak=$(awk '/^peak_rss_mib/ { print $2 }' <<<"$report")
    if [ -z "$pane_ms" ] || awk -v a="$run_ms" -v b="$pane_ms" 'BEGIN { exit !(a < b) }'; then
        pane_ms=$run_ms
    fi
    peak=$(awk -v a="$run_peak" -v b="$peak" 'BEGIN { print (a > b ? a : b) }')
done
# Memory after ten visits of the folder in one process: the pane must let go of each listing it replaces.
revisit_peak=$("$tool" "$folder" 10 2>/dev/null | awk '/^peak_rss_mib/ { print $2 }')
ratio=$(awk -v a="$pane_ms" -v b="$long_ms" 'BEGIN { printf "%.2f", a / b }')
names_ratio=$(awk -v a="$pane_ms" -v b="$names_ms" 'BEGIN { printf "%.2f", a / b }')

echo "entries:        $rows"
echo "pane:           $pane_ms ms (best of 3, navigation to every row in the model)"
echo "ls -f -l:       $long_ms ms (best of 3, long listing unsorted)"
echo "ls -l -f:       $names_ms ms (best of 3, names only)"
echo "ratio:          $ratio against ls -f -l (target at most 0.4); $names_ratio against ls -l -f"
echo "peak resident:  $peak MiB (largest of the 3 runs; target below 120)"
echo "peak after ten visits: $revisit_peak MiB (target below 120)"
awk -v o="$pane_ms" -v p="$long_ms" 'BEGIN { printf "pane_listing: ours=%.3f peer=%.3f ratio=%.2f\n", o / 1000, p / 1000, o / p }'
echo "pane_listing_peak: ours=$peak MiB"
echo "pane_listing_peak_ten_visits: ours=$revisit_peak MiB"
awk -v r="$ratio" -v p="$peak" -v t="$revisit_peak" 'BEGIN { exit !(r <= 0.4 && p < 120 && t < 120) }'
