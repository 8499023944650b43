#!/usr/bin/env bash
# Times the media readers against their peers. The file readers are small probes run once per file, as the
# peers are: matroska_200 (200 mkvmerge-made files, bench/matroska_probe) against `mkvmerge -J`, target ratio
# at most 0.5; mediainfo_200 (100 mp4 and 100 mov files from ffmpeg, bench/media_probe) against
# `ffprobe -show_format -show_streams`, at most 1.0; audio_200 (50 each of mp3, flac, ogg and wav files of ten
# seconds from ffmpeg, bench/media_probe) against the same ffprobe, at most 1.0; matroska_big (1 GiB, its Tags
# after the Clusters) against `mkvmerge -J`, at most 0.5. dvd_titles measures what a user waits for when the
# inspector reads discs: the DVD reader inside one process over 20 copies of a two-title PAL DVD made by ffmpeg
# and dvdauthor (one bench/dvd_titles run over all of them) against `lsdvd` run once per disc, at most 1.0 (a
# process per disc of ours would measure loading Qt, not reading the disc). Each figure is the best of three
# runs over warm files; the script exits 1 when a target is missed.
#   bench/media.sh [BUILD_DIR]   (default: build; the work folder goes inside it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in matroska_probe media_probe dvd_titles; do
    if [ ! -x "$build/bench/$tool" ]; then
        echo "The tool is not built: run cmake --build $build --target matroska_probe media_probe dvd_titles first." >&2
        exit 1
    fi
done
matroska_probe=$(realpath "$build/bench/matroska_probe")
media_probe=$(realpath "$build/bench/media_probe")
dvd_titles=$(realpath "$build/bench/dvd_titles")
work=$(mktemp -d "$(realpath "$build")/media-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
q() { ffmpeg -nostdin -loglevel error -y "$@"; }

# Small films: h264 and aac with a subtitle track, muxed by mkvmerge (languages, a name, default flags).
q -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=sample_rate=48000 -t 2 -c:v libx264 -preset ultrafast \
    -c:a aac -ac 2 "$work/film.mp4"
q -i "$work/film.mp4" -c copy "$work/film.mov"
printf '1\n00:00:00,500 --> 00:00:01,500\nHallo\n' >"$work/subs.srt"
mkvmerge -q -o "$work/film.mkv" --language 1:ger --track-name 1:Stereo "$work/film.mp4" \
    --language 0:fre --default-track-flag 0:no "$work/subs.srt"
mkdir "$work/mkv" "$work/media" "$work/audio"
for i in $(seq 1 200); do cp "$work/film.mkv" "$work/mkv/$i.mkv"; done
for i in $(seq 1 100); do
    cp "$work/film.mp4" "$work/media/$i.mp4"
    cp "$work/film.mov" "$work/media/$i.mov"
done
# Music-like files: ten seconds of stereo noise, a VBR mp3 (with its Xing tag) and an ogg Vorbis, a FLAC and a
# 16-bit WAV.
noise=(-f lavfi -i anoisesrc=amplitude=0.3:sample_rate=44100 -t 10 -ac 2)
q "${noise[@]}" -c:a libmp3lame -q:a 2 "$work/song.mp3"
q "${noise[@]}" -c:a flac "$work/song.flac"
q "${noise[@]}" -c:a libvorbis "$work/song.ogg"
q "${noise[@]}" -c:a pcm_s16le "$work/song.wav"
for i in $(seq 1 50); do
    for extension in mp3 flac ogg wav; do cp "$work/song.$extension" "$work/audio/$i.$extension"; done
done
# About 1 GiB: 93 minutes of 48 kHz stereo PCM, muxed by mkvmerge, which writes its statistics tags last.
q -f s16le -ar 48000 -ac 2 -i /dev/urandom -t 5600 -c:a pcm_s16le "$work/big.wav"
mkvmerge -q -o "$work/big.mkv" "$work/big.wav"
rm "$work/big.wav"
cat "$work/big.mkv" >/dev/null
PalleskMovieDisc/tests/make-dvd-fixture.sh "$work/dvd/disc01" >/dev/null
for n in $(seq -w 2 20); do
    cp -r "$work/dvd/disc01" "$work/dvd/disc$n"
done
cat "$work"/dvd/*/VIDEO_TS/*.IFO >/dev/null

# best_of_three COMMAND...: the fastest of three runs in seconds.
best_of_three() {
    local best="" start end elapsed
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        elapsed=$((end - start))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# each FOLDER COMMAND...: the command once per file of the folder, its messages discarded (lsdvd warns about
# a missing device and CSS library on every disc folder).
each() {
    local folder=$1 file
    shift
    for file in "$folder"/*; do
        "$@" "$file" 2>/dev/null
    done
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

report matroska_200 "$(best_of_three each "$work/mkv" "$matroska_probe")" \
    "$(best_of_three each "$work/mkv" mkvmerge -J)" 0.5
report mediainfo_200 "$(best_of_three each "$work/media" "$media_probe")" \
    "$(best_of_three each "$work/media" ffprobe -v error -show_format -show_streams)" 1.0
report audio_200 "$(best_of_three each "$work/audio" "$media_probe")" \
    "$(best_of_three each "$work/audio" ffprobe -v error -show_format -show_streams)" 1.0
report dvd_titles "$(best_of_three "$dvd_titles" "$work"/dvd/*)" "$(best_of_three each "$work/dvd" lsdvd)" 1.0
report matroska_big "$(best_of_three "$matroska_probe" "$work/big.mkv")" \
    "$(best_of_three mkvmerge -J "$work/big.mkv")" 0.5

if [ ${#missed[@]} -gt 0 ]; then
    echo "Missed: ${missed[*]}" >&2
    exit 1
fi
