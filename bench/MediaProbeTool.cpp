// The media readers' side of bench/media.sh: reads the facts of one file, as the inspector does, and prints a
// line of them (so the work cannot be skipped).
//   media_probe FILE
#include "MediaInfo.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Pallesk;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: media_probe FILE\n");
        return 2;
    }
    const auto info = MediaInfo::load(QString::fromLocal8Bit(argv[1]));
    if (!info) {
        std::fprintf(stderr, "no media facts: %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f s, %lld video, %lld audio, %lld subtitles\n", info->durationInSeconds,
                qlonglong(info->videoTracks.size()), qlonglong(info->audioTracks.size()),
                qlonglong(info->subtitleTracks.size()));
    for (const auto& track : info->videoTracks)
        std::printf("video %s\n", qPrintable(track.codec));
    for (const auto& track : info->audioTracks)
        std::printf("audio %s, %d channels, %.0f Hz, %.0f bit/s\n", qPrintable(track.codec),
                    track.channelCount.value_or(0), track.sampleRate.value_or(0),
                    track.bitsPerSecond.value_or(0));
    return 0;
}
