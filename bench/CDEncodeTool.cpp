// The audio-CD encoder's side of bench/cd-encode.sh:
//   cd_encode aac|appleLossless|flac|wav SOURCE DESTINATION   encodes and tags one track
//   cd_encode flac_tags FILE COVER_JPEG                         writes tags and a cover into a FLAC file
#include "AudioTrackEncoder.h"
#include "Error.h"
#include "FLACTagWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

using namespace Pallesk;

namespace {

// Used by both modes, so an encoded track and a FLAC file tagged directly get the same values.
AudioTrackTags benchTags()
{
    AudioTrackTags tags;
    tags.title = QStringLiteral("Title");
    tags.artist = QStringLiteral("Artist");
    tags.album = QStringLiteral("Album");
    tags.albumArtist = QStringLiteral("Artist");
    tags.year = QStringLiteral("1999");
    tags.trackNumber = 1;
    tags.trackCount = 10;
    return tags;
}

} // namespace

// Takes exactly a mode and two paths. Exits with 2 for a wrong call or an unknown format, with 1
// and a message when the work throws, and with 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: cd_encode aac|appleLossless|flac|wav|flac_tags INPUT OUTPUT\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    try {
        // Handled before the format lookup, since this mode names no audio format. The first path
        // is the FLAC file to change and the second is the cover, which is read before the writer
        // is called, so an unreadable cover leaves the FLAC file as it was.
        if (mode == QLatin1String("flac_tags")) {
            QFile cover(QString::fromLocal8Bit(argv[3]));
            if (!cover.open(QIODevice::ReadOnly))
                throw GenericError(QStringLiteral("The cover can’t be read."));
            FLACTagWriter::write(benchTags().commentFields(), cover.readAll(),
                                 QString::fromLocal8Bit(argv[2]));
            return 0;
        }
        const auto format = audioFileFormat(mode);
        // An unknown mode stops here, before the encoder is given the destination.
        if (!format) {
            std::fprintf(stderr, "cd_encode: unknown format %s\n", argv[1]);
            return 2;
        }
        AudioTrackEncoder::encodeAndTag(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                        *format, benchTags(), {});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cd_encode: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
