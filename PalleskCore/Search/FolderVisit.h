#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace Pallesk {

// One folder of this computer that the panes have shown: how often, and when last.
struct FolderVisit {
    QString path;
    qint64 count = 1;
    QDateTime lastVisitDate;

    friend bool operator==(const FolderVisit&, const FolderVisit&) = default;

    // {"path", "count", "lastVisitDate"}: the date in seconds since 2001-01-01 00:00:00 UTC, with fractions.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing unless all three keys are present with their types (a whole count).
    [[nodiscard]] static std::optional<FolderVisit> fromJson(const QJsonObject& object);

    // The stored form of a date and back.
    [[nodiscard]] static double referenceSeconds(const QDateTime& date);
    [[nodiscard]] static QDateTime dateFromReferenceSeconds(double seconds);
};

} // namespace Pallesk
