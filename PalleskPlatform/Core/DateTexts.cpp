/*
 * Derives a medium date format by editing the locale's long format string.
 */
#include "DateTexts.h"

#include <QRegularExpression>

namespace Pallesk::JobTextFormats {

QString mediumDateFormat(const QLocale& locale)
{
    static const QRegularExpression weekday(QStringLiteral("dddd[,\\s]*|[,\\s]*dddd"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Separators beside the weekday go too: "dddd, MMMM d, yyyy" ends as "MMM d, yyyy".
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    if (!format.contains(QStringLiteral("MMM")))
        return locale.dateFormat(QLocale::ShortFormat);
    return format.trimmed();
}

} // namespace Pallesk::JobTextFormats
