#pragma once

#include "DockerLogLine.h"
#include "LogTimestamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <optional>

namespace Pallesk {

// The body of a container-logs answer as lines. A container without a terminal answers with the engine's
// multiplexed stream: frames of an 8-byte header (stream byte, three reserved bytes, big-endian 32-bit
// length) and the payload; stream 2 is standard error. A container with a terminal answers plain text.
// Each line may start with an RFC 3339 stamp and one space. Pure functions that never fail: malformed input
// gives fewer lines or lines without stamps. Any thread.
namespace DockerLogParser {

struct TimestampedLine {
    DockerLogLine line;
    // The line's stamp exactly; present exactly when line.date is.
    std::optional<LogTimestamp> timestamp;

    friend bool operator==(const TimestampedLine&, const TimestampedLine&) = default;
};

// The lines of a body in order; a multiplexed body is taken apart into frames first (a frame cut short at
// the end gives the bytes that are there; fewer than 8 bytes left over are ignored), a plain one is text.
[[nodiscard]] QList<TimestampedLine> parse(QByteArrayView body, bool isMultiplexed);
// UTF-8 (invalid bytes become U+FFFD) split at LF and CRLF; empty lines dropped, and lines without a stamp
// that show nothing.
[[nodiscard]] QList<TimestampedLine> parseText(QByteArrayView bytes, bool isError);
// The stamp before the first space, when it reads as one, is peeled off; otherwise the whole line is text.
// The text is what a terminal shows of it (visibleText).
[[nodiscard]] TimestampedLine parseLine(QStringView line, bool isError);
// A line of terminal output as a terminal shows it, without colours: escape sequences (CSI, OSC and the
// other control strings, the short ESC sequences, their C1 forms) and other control characters are
// dropped, a tab stays, a carriage return or backspace moves back over what was written so that later
// characters overwrite it.
[[nodiscard]] QString visibleText(QStringView line);
// "2024-05-01T10:20:30.123456789Z" and other RFC 3339 forms; the fraction's first nine digits, cut, not
// rounded; none when the token is no stamp.
[[nodiscard]] std::optional<LogTimestamp> parseTimestamp(QStringView token);

} // namespace DockerLogParser
} // namespace Pallesk
