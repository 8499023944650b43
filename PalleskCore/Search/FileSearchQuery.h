#pragma once

#include "FileItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace Pallesk {

class Defaults;

// The criteria of one pane search: words sought in names (and contents), where to search, and optional
// filters by kind, modification date and size. Pure computation apart from the two settings operations.
// Kinds are tested with the MIME types of the shared MIME database; the search query string keeps the
// uniform type identifiers of the kinds for the metadata search that reads it.
struct FileSearchQuery {
    enum class Scope { folder, thisMac };
    enum class Kind { any, folder, image, movie, music, pdf, text, archive, application };
    enum class ModifiedWithin { anyTime, today, pastWeek, pastMonth, pastYear };
    enum class Size { any, underOneMegabyte, oneTo100Megabytes, hundredMegabytesToOneGigabyte, overOneGigabyte };

    // The facts a folder scan reads for each file.
    enum class ResourceKey { isDirectory, contentType, fileSize, contentModificationDate };
    struct ResourceValues {
        std::optional<bool> isDirectory;
        // A MIME type name.
        std::optional<QString> contentType;
        std::optional<qint64> fileSize;
        std::optional<QDateTime> contentModificationDate;
    };

    QString text;
    Scope scope = Scope::folder;
    bool searchesContents = false;
    Kind kind = Kind::any;
    ModifiedWithin modifiedWithin = ModifiedWithin::anyTime;
    Size size = Size::any;

    friend bool operator==(const FileSearchQuery&, const FileSearchQuery&) = default;

    [[nodiscard]] QString trimmedText() const;
    // No text and no filter (scope and contents do not count).
    [[nodiscard]] bool isEmpty() const;

    // The metadata query string (clauses joined by " && ", empty without any).
    [[nodiscard]] QString spotlightPredicate(const QDateTime& now,
                                             const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    [[nodiscard]] static QString spotlightEscaped(const QString& text);
    // 2024-03-01T23:00:00Z: UTC, no fractions.
    [[nodiscard]] static QString iso8601(const QDateTime& date);

    [[nodiscard]] static const QSet<ResourceKey>& scanResourceKeys();
    [[nodiscard]] bool matchesResourceValues(const QString& name, const ResourceValues& values, const QDateTime& now,
                                             const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    // The item's type is its folder-ness or its name's extension; its contentType field is not used.
    [[nodiscard]] bool matches(const FileItem& item, const QDateTime& now,
                               const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    [[nodiscard]] bool matchesFacts(const QString& name, bool isDirectory, const std::optional<QString>& mimeType,
                                    std::optional<qint64> size, const std::optional<QDateTime>& modifiedAt,
                                    const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // A default query whose scope and contents flag come from the setting "SearchOptions".
    [[nodiscard]] static FileSearchQuery loadSavedOptions(const Defaults& defaults);
    static void saveOptions(Defaults& defaults, const FileSearchQuery& query);

private:
    enum class Directory { yes, no, unknown };
    [[nodiscard]] bool passes(const QString& name, Directory directory, const std::optional<QString>& mimeType,
                              std::optional<qint64> size, const std::optional<QDateTime>& modifiedAt,
                              const QDateTime& now, const QTimeZone& zone) const;
};

namespace FileSearchScopes {
[[nodiscard]] QString rawValue(FileSearchQuery::Scope scope);
[[nodiscard]] const QList<FileSearchQuery::Scope>& all();
} // namespace FileSearchScopes

namespace FileSearchKinds {
[[nodiscard]] const QList<FileSearchQuery::Kind>& all();
[[nodiscard]] QString rawValue(FileSearchQuery::Kind kind);
[[nodiscard]] std::optional<FileSearchQuery::Kind> fromRawValue(const QString& text);
[[nodiscard]] QString title(FileSearchQuery::Kind kind);
// The uniform type identifier of the kind ("public.image"); absent for any.
[[nodiscard]] std::optional<QString> contentType(FileSearchQuery::Kind kind);
// Whether a file of the MIME type is of the kind (any takes every type).
[[nodiscard]] bool conforms(const QString& mimeType, FileSearchQuery::Kind kind);
} // namespace FileSearchKinds

namespace FileSearchDates {
[[nodiscard]] const QList<FileSearchQuery::ModifiedWithin>& all();
[[nodiscard]] QString rawValue(FileSearchQuery::ModifiedWithin choice);
[[nodiscard]] std::optional<FileSearchQuery::ModifiedWithin> fromRawValue(const QString& text);
[[nodiscard]] QString title(FileSearchQuery::ModifiedWithin choice);
// The start of today (in zone) moved back by the choice's days or year; absent for anyTime.
[[nodiscard]] std::optional<QDateTime> cutoffDate(FileSearchQuery::ModifiedWithin choice, const QDateTime& now,
                                                  const QTimeZone& zone = QTimeZone::systemTimeZone());
} // namespace FileSearchDates

namespace FileSearchSizes {
[[nodiscard]] const QList<FileSearchQuery::Size>& all();
[[nodiscard]] QString rawValue(FileSearchQuery::Size size);
[[nodiscard]] std::optional<FileSearchQuery::Size> fromRawValue(const QString& text);
[[nodiscard]] QString title(FileSearchQuery::Size size);
// Lower bound included, upper bound excluded; absent for any. overOneGigabyte has no upper bound.
[[nodiscard]] std::optional<std::pair<qint64, std::optional<qint64>>> byteRange(FileSearchQuery::Size size);
} // namespace FileSearchSizes

} // namespace Pallesk
