#include "DockerLogParser.h"

namespace Pallesk::DockerLogParser {

QList<TimestampedLine> parse(QByteArrayView, bool) { return {}; }
QList<TimestampedLine> parseText(QByteArrayView, bool) { return {}; }
TimestampedLine parseLine(QStringView line, bool isError) { return {{line.toString(), isError, {}}, {}}; }
std::optional<LogTimestamp> parseTimestamp(QStringView) { return std::nullopt; }

} // namespace Pallesk::DockerLogParser
