#pragma once

#include <QByteArray>
#include <QString>

namespace Pallesk {

// Classic hexadecimal dump lines: offset, hex cells in groups of eight, text column.
namespace HexDump {

// 16 when at least 76 columns fit, 8 when at least 43 fit, else 4.
[[nodiscard]] int bytesPerLine(int columns);
// Lines joined by a line feed, none after the last; no bytes give the empty text.
[[nodiscard]] QString lines(const QByteArray& bytes, int bytesPerLine, qint64 offset);
[[nodiscard]] QString line(const QByteArray& lineBytes, qint64 offset, int bytesPerLine);

} // namespace HexDump

} // namespace Pallesk
