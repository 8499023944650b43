#!/usr/bin/env bash
# The inspector's costly previews against the command-line tools that do the same, each the best of three:
#   pdf_page       the first pages of 20 PDFs drawn 1,000 pixels high (bench/inspector_preview, in process)
#                  against one `pdftoppm -f 1 -l 1 -scale-to 1000 -png` per file; target ratio at most 0.8;
#   image_preview  a 24-megapixel JPEG fitted into 560 × 795 pixels, as the preview does, against
#                  `convert -thumbnail 560x795`; target ratio at most 0.5.
# Prints "CASE: ours=S peer=S ratio=R" per case; the exit status is 1 when a target is missed.
#   bench/inspector.sh [BUILD_DIR]   (default: build; the fixtures go inside BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/inspector_preview"
if [ ! -x "$tool" ]; then
    echo "The benchmark is not built: run scripts/build (or cmake --build $build --target inspector_preview) first." >&2
    exit 1
fi
for program in pdftoppm convert; do
    command -v "$program" >/dev/null || { echo "missing $program (scripts/install-deps)" >&2; exit 1; }
done
work=$(mktemp -d "$(realpath "$build")/inspector-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/pdfs"
"$tool" make-pdfs "$work/pdfs" 20
"$tool" make-jpeg "$work/picture.jpg" 6000 4000

# best_of_three COMMAND...: the fastest of three runs, in seconds.
best_of_three() {
    local best="" start end elapsed
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        elapsed=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    awk -v us="$best" 'BEGIN { printf "%.4f", us / 1e6 }'
}
pdftoppm_all() {
    local file
    for file in "$work"/pdfs/*.pdf; do
        pdftoppm -f 1 -l 1 -scale-to 1000 -png "$file" "$work/page"
    done
}

ok=1
report() {
    local name=$1 ours=$2 peer=$3 target=$4 ratio
    ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
    echo "$name: ours=$ours peer=$peer ratio=$ratio"
    awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }' || ok=0
}

report pdf_page "$("$tool" pdf "$work"/pdfs/*.pdf)" "$(best_of_three pdftoppm_all)" 0.8
report image_preview "$("$tool" image "$work/picture.jpg" 560 795)" \
    "$(best_of_three convert "$work/picture.jpg" -thumbnail 560x795 "$work/thumbnail.png")" 0.5
[ "$ok" = 1 ]
