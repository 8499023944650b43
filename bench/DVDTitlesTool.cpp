// Prints the titles of the DVD-Video folders named on the command line, as `lsdvd` prints its summary: for
// the media benchmark (bench/media.sh), which reads all its discs in one run, as the inspector reads discs
// inside the running program, and lsdvd once per disc.
#include "DVDDisc.h"

#include <cstdio>

int main(int argc, char** argv)
{
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const auto titles = Pallesk::DVDDisc::readTitles(QString::fromLocal8Bit(argv[i]));
        if (!titles) {
            std::fprintf(stderr, "%s: no DVD-Video structure\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("Disc: %s\n", argv[i]);
        for (const auto& title : *titles) {
            std::printf("Title: %02d, Length: %.3f s, Chapters: %02d, Angles: %d, Audio streams: %02d, "
                        "Subpictures: %02d\n",
                        title.number, title.durationInSeconds, title.chapterCount, title.angleCount,
                        int(title.audioStreams.size()), int(title.subtitleLanguageCodes.size()));
        }
    }
    return status;
}
