/*
 * Formats bytes as dump lines. A caller can turn its available columns into a byte count with
 * bytesPerLine and pass that to lines, which cuts the data and has line build each row from
 * offset, hex and text.
 */
#include "HexDump.h"

#include <QStringList>

#include <algorithm>

namespace Pallesk::HexDump {

namespace {

constexpr int groupSize = 8;

const char hexDigits[] = "0123456789ABCDEF";

void appendHexByte(QString& text, unsigned char byte)
{
    text += QLatin1Char(hexDigits[byte >> 4]);
    text += QLatin1Char(hexDigits[byte & 0x0F]);
}

QString hexColumn(const QByteArray& lineBytes, int bytesPerLine)
{
    QString column;
    for (int position = 0; position < bytesPerLine; ++position) {
        // The wider gap falls before positions 8, 16 and so on. Missing bytes of a short last line
        // become two spaces below, so that the text column stays aligned.
        if (position > 0)
            column += position % groupSize == 0 ? QLatin1String("  ") : QLatin1String(" ");
        if (position < lineBytes.size())
            appendHexByte(column, static_cast<unsigned char>(lineBytes.at(position)));
        else
            column += QLatin1String("  ");
    }
    return column;
}

QString textColumn(const QByteArray& lineBytes)
{
    QString column;
    column.reserve(lineBytes.size());
    for (const char byte : lineBytes) {
        const auto value = static_cast<unsigned char>(byte);
        column += value >= 0x20 && value <= 0x7E ? QChar(value) : QLatin1Char('.');
    }
    return column;
}

} // namespace

int bytesPerLine(int columns)
{
    // Sixteen bytes need 8 offset digits, 2 spaces, 48 hex columns, 2 spaces and 16 characters,
    // which makes 76. Eight bytes need 8 + 2 + 23 + 2 + 8 = 43.
    if (columns >= 76)
        return 16;
    if (columns >= 43)
        return 8;
    return 4;
}

QString line(const QByteArray& lineBytes, qint64 offset, int bytesPerLine)
{
    const auto offsetText =
        QStringLiteral("%1").arg(static_cast<qulonglong>(offset), 8, 16, QLatin1Char('0')).toUpper();
    return offsetText + QLatin1String("  ") + hexColumn(lineBytes, bytesPerLine) + QLatin1String("  ") +
           textColumn(lineBytes);
}

QString lines(const QByteArray& bytes, int bytesPerLine, qint64 offset)
{
    // A width of zero would keep the loop below from ever advancing.
    const int width = std::max(1, bytesPerLine);
    QStringList result;
    for (qsizetype start = 0; start < bytes.size(); start += width)
        result.append(line(bytes.mid(start, width), offset + start, width));
    return result.join(QLatin1Char('\n'));
}

} // namespace Pallesk::HexDump
