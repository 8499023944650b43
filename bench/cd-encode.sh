#!/usr/bin/env bash
# Times the audio-CD encoder (bench/cd_encode) on a 10-minute 44.1 kHz stereo WAV against its peers on the
# same disk: aac_256k against `ffmpeg -c:a aac -b:a 256k`, alac against `ffmpeg -c:a alac`, flac against
# `flac -5`, wav against `cp`, and flac_tags (tags and a 500 KB cover into a 40 MB FLAC) against
# `metaflac --import-tags-from --import-picture-from`. Each figure is the best of three runs. Targets: ratio at
# most 1.2 for the encoders, 1.5 for wav and flac_tags.
#   bench/cd-encode.sh [BUILD_DIR]   (default: build; the work folder goes inside it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bench/cd_encode"
if [ ! -x "$tool" ]; then
    echo "The tool is not built: run cmake --build $build --target cd_encode first." >&2
    exit 1
fi
tool=$(realpath "$tool")
work=$(mktemp -d "$(realpath "$build")/cd-encode-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
q() { ffmpeg -nostdin -loglevel error "$@"; }

q -f lavfi -i "anoisesrc=d=600:r=44100:a=0.3" -ac 2 -c:a pcm_s16le "$work/source.wav"
# A cover of about 500 KB: noise compresses badly, so a large JPEG of it is big.
q -f lavfi -i "nullsrc=s=1400x1400,geq=random(1)*255:128:128" -frames:v 1 -q:v 2 "$work/cover.jpg"
# About 40 MB of FLAC: four minutes of the same noise.
q -f lavfi -i "anoisesrc=d=240:r=44100:a=0.3" -ac 2 -c:a pcm_s16le "$work/tags.wav"
flac -s -5 -o "$work/tags.flac" "$work/tags.wav"
printf 'TITLE=Title\nARTIST=Artist\nALBUM=Album\nALBUMARTIST=Artist\nDATE=1999\nTRACKNUMBER=1\nTRACKTOTAL=10\n' \
    >"$work/tags.txt"
cat "$work/source.wav" >/dev/null

# best_of_three COMMAND...: the fastest of three runs in seconds, each into a fresh $work/out.* and a fresh copy
# of the FLAC to tag.
best_of_three() {
    local best="" start end elapsed
    for _ in 1 2 3; do
        rm -f "$work"/out.*
        cp "$work/tags.flac" "$work/tagged.flac"
        sync
        start=$(date +%s%N)
        if ! "$@" >/dev/null; then
            echo "failed: $*" >&2
            touch "$work/failed"
        fi
        end=$(date +%s%N)
        elapsed=$((end - start))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# report NAME OURS PEER TARGET: prints the case and remembers a ratio above its target.
missed=()
report() {
    local name=$1 ours=$2 peer=$3 target=$4 ratio
    ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
    echo "$name: ours=$ours peer=$peer ratio=$ratio"
    if awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }'; then
        missed+=("$name ($ratio > $target)")
    fi
}

report aac_256k "$(best_of_three "$tool" aac "$work/source.wav" "$work/out.m4a")" \
    "$(best_of_three q -i "$work/source.wav" -c:a aac -b:a 256k "$work/out.m4a")" 1.2
report alac "$(best_of_three "$tool" appleLossless "$work/source.wav" "$work/out.m4a")" \
    "$(best_of_three q -i "$work/source.wav" -c:a alac "$work/out.m4a")" 1.2
report flac "$(best_of_three "$tool" flac "$work/source.wav" "$work/out.flac")" \
    "$(best_of_three flac -s -5 -o "$work/out.flac" "$work/source.wav")" 1.2
report wav "$(best_of_three "$tool" wav "$work/source.wav" "$work/out.wav")" \
    "$(best_of_three cp "$work/source.wav" "$work/out.wav")" 1.5
report flac_tags "$(best_of_three "$tool" flac_tags "$work/tagged.flac" "$work/cover.jpg")" \
    "$(best_of_three metaflac --import-tags-from="$work/tags.txt" --import-picture-from="$work/cover.jpg" \
        "$work/tagged.flac")" 1.5

if [ -e "$work/failed" ]; then
    echo "A run failed: its figure is not a measurement." >&2
    exit 1
fi
if [ ${#missed[@]} -gt 0 ]; then
    echo "Missed: ${missed[*]}" >&2
    exit 1
fi
