/*
 * Turns a byte count into a short decimal text. Zero and counts below 1,000 have their own
 * wording; larger ones are divided by 1,000 until the rounded figure fits a unit of the table. The
 * sign is set aside first and put back in front.
 */
#include "ByteCountFormatter.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace Pallesk::ByteCountFormatter {

namespace {
struct Unit {
    const char* name;
    int decimals;
};
// Decimal units; larger units show more decimals, as the desktop's file sizes do.
constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

QString number(double value, int decimals)
{
    // A fixed locale keeps the decimal point and the digit grouping the same whatever the user's
    // settings.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    auto text = locale.toString(value, 'f', decimals);
    // Only zeros after a point may go: 1.50 becomes 1.5 and 2.00 becomes 2, but 10 keeps its zero.
    if (decimals > 0 && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}
} // namespace

QString string(qint64 byteCount)
{
    if (byteCount == 0)
        return QStringLiteral("Zero KB");
    const bool negative = byteCount < 0;
    // Converted before taking the absolute value, as the smallest qint64 has no positive
    // counterpart.
    const double magnitude = std::abs(static_cast<double>(byteCount));
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (magnitude < 1000) {
        const auto count = static_cast<qint64>(magnitude);
        return sign + QString::number(count) +
               (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    double value = magnitude / 1000.0;
    std::size_t index = 0;
    // Move up a unit when the rounded figure would read 1,000 or more.
    while (index + 1 < units.size()) {
        // For 999,950 bytes the value 999.95 rounds to 1000 at no decimals, so it moves on to
        // 0.99995 MB and reads "1 MB".
        const double factor = std::pow(10.0, units[index].decimals);
        if (std::round(value * factor) / factor < 1000.0)
            break;
        value /= 1000.0;
        ++index;
    }
    return sign + number(value, units[index].decimals) + QLatin1Char(' ') + QLatin1String(units[index].name);
}

} // namespace Pallesk::ByteCountFormatter
