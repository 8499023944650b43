// The Matroska reader's side of bench/media.sh: reads the header facts of one Matroska or WebM file and
// prints a line per track (so the work cannot be skipped).
//   matroska_probe FILE
#include "MatroskaFile.h"

#include <QString>

#include <cstdio>

using namespace Pallesk;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: matroska_probe FILE\n");
        return 2;
    }
    const auto file = MatroskaFile::read(QString::fromLocal8Bit(argv[1]));
    if (!file) {
        std::fprintf(stderr, "not a Matroska file: %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f s\n", file->durationInSeconds);
    for (const auto& track : file->tracks)
        std::printf("%s %s %.0f\n", qPrintable(track.codec),
                    qPrintable(track.languageCode.value_or(QString())), track.bitsPerSecond.value_or(0));
    return 0;
}
