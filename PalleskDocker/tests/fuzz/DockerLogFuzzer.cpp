// Feeds arbitrary bytes to the log stream parser as a multiplexed and as a plain body: it never crashes or
// hangs, and every line it gives is whole (no line feed, a stamp exactly when a date, a fraction in range).
#include "DockerLogParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QList<Pallesk::DockerLogParser::TimestampedLine>& lines)
{
    for (const auto& line : lines) {
        if (line.line.text.contains(u'\n') || line.timestamp.has_value() != line.line.date.has_value())
            std::abort();
        if (line.timestamp && (line.timestamp->nanoseconds < 0 || line.timestamp->nanoseconds > 999999999))
            std::abort();
        if (!line.timestamp && line.line.text.isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(Pallesk::DockerLogParser::parse(bytes, true));
    check(Pallesk::DockerLogParser::parse(bytes, false));
    return 0;
}
