/*
 * Converts a folder's visit record to and from JSON, with the date as seconds counted from a fixed
 * instant in UTC. Both directions go through the same pair of date helpers, so a change to one
 * needs the matching change to the other.
 */
#include "FolderVisit.h"

#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace Pallesk {

namespace {

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

} // namespace

double FolderVisit::referenceSeconds(const QDateTime& date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime FolderVisit::dateFromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond, as the product can land just below a whole one and a
    // plain cast would lose it. The result is in UTC.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QJsonObject FolderVisit::toJson() const
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("count"), count},
            {QStringLiteral("lastVisitDate"), referenceSeconds(lastVisitDate)}};
}

std::optional<FolderVisit> FolderVisit::fromJson(const QJsonObject& object)
{
    const auto path = object.value(QStringLiteral("path"));
    const auto count = object.value(QStringLiteral("count"));
    const auto date = object.value(QStringLiteral("lastVisitDate"));
    if (!path.isString() || !count.isDouble() || !date.isDouble())
        return std::nullopt;
    const double countValue = count.toDouble();
    // JSON numbers are doubles, so a count of 2.5 has to be refused here, before the cast would
    // cut it to 2.
    if (countValue != std::floor(countValue) || !std::isfinite(date.toDouble()))
        return std::nullopt;
    return FolderVisit{path.toString(), qint64(countValue), dateFromReferenceSeconds(date.toDouble())};
}

} // namespace Pallesk
