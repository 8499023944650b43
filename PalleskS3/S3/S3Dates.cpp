/*
 * Reads the date forms that S3, credential processes and HTTP headers use, and writes the internet
 * form. The two ISO readers share parseDateTime and differ only in the fraction and offset forms
 * they allow. Text that doesn't match in full or names an impossible date gives none, and results
 * are in UTC.
 */
#include "S3Dates.h"

#include <QRegularExpression>

namespace Pallesk {

namespace {

enum class Fraction { required, forbidden, optional };
// Whether an offset is written +0200 (plain), +02:00 (colon) or in one of the two; the zone Z
// passes under each of them.
enum class OffsetForm { plain, colon, either };

std::optional<QDateTime> parseDateTime(const QString& text, Fraction fraction, OffsetForm offsetForm)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2}|[+-]\d{4})$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool hasFraction = match.capturedLength(7) > 0;
    if ((fraction == Fraction::required && !hasFraction) || (fraction == Fraction::forbidden && hasFraction))
        return std::nullopt;
    const QString zone = match.captured(8);
    // An offset with a colon has six characters, as in "+02:00", and one without has five.
    const bool colon = zone.size() == 6;
    if (zone != u"Z" &&
        ((offsetForm == OffsetForm::plain && colon) || (offsetForm == OffsetForm::colon && !colon)))
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Cuts or pads the fraction to three digits: "5" becomes 500 ms and "123456" becomes 123 ms,
    // without rounding.
    const int milliseconds = hasFraction ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     milliseconds);
    // The pattern checks only the number of digits; this turns away values such as 30 February or
    // hour 25.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (zone != u"Z") {
        const QString digits = QString(zone).remove(u':');
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.mid(3, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    // UTC as a time spec, which QDateTime keeps inline: a listing holds one date per row.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

std::optional<QDateTime> parseISO8601Date(const QString& text)
{
    // The fraction and the offset form go together, hence two passes: a fraction with +02:00, or
    // whole seconds with +0200, fits neither.
    if (auto date = parseDateTime(text, Fraction::required, OffsetForm::plain))
        return date;
    return parseDateTime(text, Fraction::forbidden, OffsetForm::colon);
}

std::optional<QDateTime> parseInternetDateTime(const QString& text)
{
    return parseDateTime(text, Fraction::optional, OffsetForm::either);
}

std::optional<QDateTime> parseHTTPDate(const QString& text)
{
    // The weekday must be one of the names but isn't compared with the date.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\d{2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d{4}) )"
        R"((\d{2}):(\d{2}):(\d{2}) (GMT|UTC)$)"));
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // indexOf counts from 0 and QDate from 1; the pattern lets only listed names through, so the
    // lookup finds one.
    const QDate date(match.captured(4).toInt(), int(months.indexOf(match.captured(3))) + 1,
                     match.captured(2).toInt());
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString internetDateTime(const QDateTime& date)
{
    // The Z is literal text, so the date has to be converted to UTC first; a fraction of a second
    // is dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace Pallesk
