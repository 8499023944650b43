// Fuzz target of the DVD reader's parsers: every input is read as a video manager and as a title set.
// Built as a libFuzzer binary where clang is installed; its corpus also replays as a plain test.
#include "IFOParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto entries = Pallesk::IFOParser::readTitleEntries(bytes)) {
        if (entries->size() > 0xFFFF)
            std::abort();
    }
    const auto set = Pallesk::IFOParser::readTitleSet(bytes);
    if (set.audioStreams.size() > 8 || set.subtitleLanguageCodes.size() > 32)
        std::abort();
    for (const double seconds : set.durationsInSeconds) {
        if (!(seconds >= 0))
            std::abort();
    }
    return 0;
}
