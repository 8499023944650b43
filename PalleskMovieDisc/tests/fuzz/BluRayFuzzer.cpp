// Fuzz target of the Blu-ray reader's parsers: every input is read as a playlist file and as a metadata
// document. Built as a libFuzzer binary where clang is installed; its corpus also replays as a plain test.
#include "BluRayDiscMetadata.h"
#include "BluRayPlaylist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto playlist = Pallesk::BluRayPlaylist::parse(bytes, QStringLiteral("00000"))) {
        // Lists come from one-byte counts and durations never go negative.
        if (playlist->videoStreams.size() > 255 || playlist->audioStreams.size() > 255 ||
            playlist->subtitleLanguageCodes.size() > 255 || !(playlist->durationInSeconds >= 0))
            std::abort();
    }
    (void)Pallesk::BluRayDiscMetadata::parse(bytes);
    return 0;
}
