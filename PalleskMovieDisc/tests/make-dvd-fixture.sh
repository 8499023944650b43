#!/bin/sh
# Writes a small PAL DVD-Video folder into OUT (OUT/VIDEO_TS): two titles in one title set, the first of
# 6 s with four chapters, the second of 3 s with two chapters; the title set has German and French audio.
# Needs ffmpeg and dvdauthor. Usage: make-dvd-fixture.sh OUT
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -f lavfi -i sine=frequency=660:sample_rate=48000 -map 0 -map 1 -map 2 -t 6 -ac 2 \
    -target pal-dvd -aspect 16:9 -y first.mpg
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=550:sample_rate=48000 \
    -t 3 -ac 2 -target pal-dvd -aspect 16:9 -y second.mpg
cat > dvd.xml <<XML
<dvdauthor dest="$work/disc">
  <vmgm/>
  <titleset>
    <titles>
      <video format="pal" aspect="16:9"/>
      <audio lang="de"/>
      <audio lang="fr"/>
      <pgc><vob file="first.mpg" chapters="0,1.5,3,4.5"/></pgc>
      <pgc><vob file="second.mpg" chapters="0,1.5"/></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x dvd.xml > dvdauthor.log 2>&1 || { cat dvdauthor.log >&2; exit 1; }
mkdir -p "$out"
rm -rf "$out/VIDEO_TS"
mv disc/VIDEO_TS "$out/VIDEO_TS"
