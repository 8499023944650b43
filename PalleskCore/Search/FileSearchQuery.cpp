/*
 * Turns the criteria of a search into two forms: a metadata query string, and a yes or no for a
 * single file whose facts are already known. Both forms take their date cutoff and byte range from
 * the same helpers, so these filters keep the same bounds in either. The three matching entry
 * points reduce their inputs to one common test, in which a fact that is absent fails the filter
 * that needs it. Static tables tie the enumerators to their stored names and titles, and their
 * order is the order in which the choices are listed.
 */
#include "FileSearchQuery.h"

#include "Defaults.h"
#include "TextMatching.h"

#include <QJsonObject>
#include <QMimeDatabase>
#include <QStringList>

#include <limits>

namespace Pallesk {

using Kind = FileSearchQuery::Kind;
using ModifiedWithin = FileSearchQuery::ModifiedWithin;
using Size = FileSearchQuery::Size;
using Scope = FileSearchQuery::Scope;

namespace {

const QString optionsKey = QStringLiteral("SearchOptions");
const QString folderMimeType = QStringLiteral("inode/directory");

// One row per kind. A null uniformType means that the kind adds no clause to the metadata query.
struct KindRow {
    Kind kind;
    const char* rawValue;
    const char* title;
    const char* uniformType;
};

// The first row must stay the one for any, because kindRow() falls back to it. rawValue is matched
// exactly, case included, so changing one makes text written with the former value unreadable to
// fromRawValue().
const KindRow kindRows[] = {
    {Kind::any, "any", "Any Kind", nullptr},
    {Kind::folder, "folder", "Folders", "public.folder"},
    {Kind::image, "image", "Images", "public.image"},
    {Kind::movie, "movie", "Movies", "public.movie"},
    {Kind::music, "music", "Music", "public.audio"},
    {Kind::pdf, "pdf", "PDF Documents", "com.adobe.pdf"},
    {Kind::text, "text", "Text and Code", "public.text"},
    {Kind::archive, "archive", "Archives", "public.archive"},
    {Kind::application, "application", "Applications", "com.apple.application"},
};

struct DateRow {
    ModifiedWithin choice;
    const char* rawValue;
    const char* title;
};

// As with the kinds, the first row is the fallback and has to remain the one that filters nothing.
const DateRow dateRows[] = {
    {ModifiedWithin::anyTime, "anyTime", "Any Date"},
    {ModifiedWithin::today, "today", "Today"},
    {ModifiedWithin::pastWeek, "pastWeek", "Past 7 Days"},
    {ModifiedWithin::pastMonth, "pastMonth", "Past 30 Days"},
    {ModifiedWithin::pastYear, "pastYear", "Past Year"},
};

// Bounds are in bytes, with decimal megabytes. A negative lower marks the row that has no range at
// all, which byteRange() tests before it looks at upper.
struct SizeRow {
    Size size;
    const char* rawValue;
    const char* title;
    qint64 lower;
    qint64 upper; // 0: no upper bound
};

// Neighbouring rows share a bound, and as the upper one is excluded no size falls into two of
// them: a file of exactly 1'000'000 bytes is in "1 to 100 MB", not in "Under 1 MB".
const SizeRow sizeRows[] = {
    {Size::any, "any", "Any Size", -1, -1},
    {Size::underOneMegabyte, "underOneMegabyte", "Under 1 MB", 0, 1'000'000},
    {Size::oneTo100Megabytes, "oneTo100Megabytes", "1 to 100 MB", 1'000'000, 100'000'000},
    {Size::hundredMegabytesToOneGigabyte, "hundredMegabytesToOneGigabyte", "100 MB to 1 GB", 100'000'000,
     1'000'000'000},
    {Size::overOneGigabyte, "overOneGigabyte", "Over 1 GB", 1'000'000'000, 0},
};

const KindRow& kindRow(Kind kind)
{
    for (const auto& row : kindRows) {
        if (row.kind == kind)
            return row;
    }
    return kindRows[0];
}

const DateRow& dateRow(ModifiedWithin choice)
{
    for (const auto& row : dateRows) {
        if (row.choice == choice)
            return row;
    }
    return dateRows[0];
}

const SizeRow& sizeRow(Size size)
{
    for (const auto& row : sizeRows) {
        if (row.size == size)
            return row;
    }
    return sizeRows[0];
}

// MIME types (and their descendants) that stand for archives and applications on this desktop.
const QStringList& archiveTypes()
{
    // Descendants count too, through inheritsAny(): a type that the MIME database derives from
    // application/zip is an archive here without being listed.
    static const QStringList types{
        QStringLiteral("application/zip"),         QStringLiteral("application/x-tar"),
        QStringLiteral("application/gzip"),        QStringLiteral("application/x-bzip2"),
        QStringLiteral("application/x-bzip"),      QStringLiteral("application/x-xz"),
        QStringLiteral("application/zstd"),        QStringLiteral("application/x-7z-compressed"),
        QStringLiteral("application/vnd.rar"),     QStringLiteral("application/x-rar"),
        QStringLiteral("application/x-lzma"),      QStringLiteral("application/x-lzip"),
        QStringLiteral("application/x-compress"),  QStringLiteral("application/x-cpio"),
        QStringLiteral("application/x-archive"),   QStringLiteral("application/x-iso9660-image"),
        QStringLiteral("application/x-compressed-tar"), QStringLiteral("application/x-xz-compressed-tar"),
        QStringLiteral("application/x-bzip-compressed-tar"), QStringLiteral("application/x-zstd-compressed-tar"),
        QStringLiteral("application/vnd.debian.binary-package"), QStringLiteral("application/x-rpm"),
        QStringLiteral("application/java-archive"),
    };
    return types;
}

const QStringList& applicationTypes()
{
    static const QStringList types{
        QStringLiteral("application/x-desktop"),       QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"), QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/vnd.flatpak"),
    };
    return types;
}

bool inheritsAny(const QMimeType& type, const QStringList& names)
{
    for (const auto& name : names) {
        if (type.inherits(name))
            return true;
    }
    return false;
}

// Tests the type's own name first, then its ancestors, so a type filed under another top level
// still counts when it derives from one with the prefix. The prefix carries its slash, which ties
// the match to the whole top level name.
bool hasTopLevel(const QMimeType& type, QStringView prefix)
{
    if (type.name().startsWith(prefix))
        return true;
    const auto ancestors = type.allAncestors();
    for (const auto& ancestor : ancestors) {
        if (ancestor.startsWith(prefix))
            return true;
    }
    return false;
}

// The MIME type of a name's extension, absent when the database has none for it.
std::optional<QString> mimeTypeOfName(const QString& name)
{
    const QString extension = pathExtensionOf(name);
    if (extension.isEmpty())
        return std::nullopt;
    static const QMimeDatabase database;
    // The lookup goes by name and opens no file. The fixed base name leaves the extension alone to
    // decide, so patterns for whole file names play no part.
    const auto type = database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    // The default type is what the database gives when it knows nothing better, so it is treated
    // as no type and fails a kind filter instead of being compared.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name();
}

} // namespace

QString FileSearchQuery::trimmedText() const
{
    return text.trimmed();
}

// Text of nothing but white space counts as no text, as it does in both forms of the search.
bool FileSearchQuery::isEmpty() const
{
    return trimmedText().isEmpty() && kind == Kind::any && modifiedWithin == ModifiedWithin::anyTime
           && size == Size::any;
}

// Puts a backslash before the characters that end a quoted string or act as wildcards, so the
// words are sought literally. One pass over the input keeps added backslashes from being escaped
// again: a*b becomes a\*b.
QString FileSearchQuery::spotlightEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        if (character == u'\\' || character == u'"' || character == u'*' || character == u'?')
            escaped.append(u'\\');
        escaped.append(character);
    }
    return escaped;
}

// Converts to UTC first, since the Z in the format is a plain literal and would mislabel a local
// time. Milliseconds are dropped, not rounded.
QString FileSearchQuery::iso8601(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Collects one clause per active criterion and joins them, so a file must meet them all. With the
// text "cat" and the kind image the result is kMDItemFSName == "*cat*"cd && kMDItemContentTypeTree
// == "public.image". The scope is not part of the string.
QString FileSearchQuery::spotlightPredicate(const QDateTime& now, const QTimeZone& zone) const
{
    QStringList clauses;
    const QString words = trimmedText();
    if (!words.isEmpty()) {
        const QString escaped = spotlightEscaped(words);
        const QString nameClause = QStringLiteral("kMDItemFSName == \"*%1*\"cd").arg(escaped);
        // Names match the words anywhere, contents by a prefix. The parentheses are needed because
        // && binds tighter than || once the other clauses are joined on. Both placeholders are
        // filled in one call, so a "%2" typed in the words is not taken for a placeholder.
        if (searchesContents)
            clauses.append(QStringLiteral("(%1 || kMDItemTextContent == \"%2*\"cdw)").arg(nameClause, escaped));
        else
            clauses.append(nameClause);
    }
    if (const auto type = FileSearchKinds::contentType(kind))
        clauses.append(QStringLiteral("kMDItemContentTypeTree == \"%1\"").arg(*type));
    if (const auto cutoff = FileSearchDates::cutoffDate(modifiedWithin, now, zone))
        clauses.append(QStringLiteral("kMDItemFSContentChangeDate >= $time.iso(%1)").arg(iso8601(*cutoff)));
    if (const auto range = FileSearchSizes::byteRange(size)) {
        clauses.append(QStringLiteral("kMDItemFSSize >= %1").arg(range->first));
        // The open-ended size gets a lower clause alone.
        if (range->second)
            clauses.append(QStringLiteral("kMDItemFSSize < %1").arg(*range->second));
    }
    return clauses.join(QStringLiteral(" && "));
}

// These are the facts that matchesResourceValues() takes. One left unread arrives there as absent:
// without a type, size or date the file fails the filter on it, while an absent isDirectory merely
// leaves the file out of the directory rule.
const QSet<FileSearchQuery::ResourceKey>& FileSearchQuery::scanResourceKeys()
{
    static const QSet<ResourceKey> keys{ResourceKey::isDirectory, ResourceKey::contentType, ResourceKey::fileSize,
                                        ResourceKey::contentModificationDate};
    return keys;
}

// The common test behind the three public matchers. Criteria that are not set are skipped, so an
// empty query passes everything. Text is compared with the name alone; searchesContents has no
// influence here.
bool FileSearchQuery::passes(const QString& name, Directory directory, const std::optional<QString>& mimeType,
                             std::optional<qint64> fileSize, const std::optional<QDateTime>& modifiedAt,
                             const QDateTime& now, const QTimeZone& zone) const
{
    const QString words = trimmedText();
    if (!words.isEmpty() && !TextMatching::localizedStandardContains(name, words))
        return false;
    // A file without a known type can't prove its kind, so it passes for any alone.
    if (kind != Kind::any && (!mimeType || !FileSearchKinds::conforms(*mimeType, kind)))
        return false;
    if (const auto cutoff = FileSearchDates::cutoffDate(modifiedWithin, now, zone)) {
        // The cutoff itself is included: a file changed exactly at the start of the first day
        // passes.
        if (!modifiedAt || *modifiedAt < *cutoff)
            return false;
    }
    if (const auto range = FileSearchSizes::byteRange(size)) {
        // Directories drop out under a size filter even if a size was given for them. Unknown is
        // treated like no here, so such an entry is judged by its size.
        if (directory == Directory::yes || !fileSize)
            return false;
        // Stands in for the missing upper bound, so that one comparison serves both cases.
        const qint64 upper = range->second.value_or(std::numeric_limits<qint64>::max());
        if (*fileSize < range->first || *fileSize >= upper)
            return false;
    }
    return true;
}

// Whether the scan said "not a directory" or nothing, the value becomes unknown, which has the
// same effect as no in passes().
bool FileSearchQuery::matchesResourceValues(const QString& name, const ResourceValues& values,
                                            const QDateTime& now, const QTimeZone& zone) const
{
    const Directory directory = values.isDirectory.value_or(false) ? Directory::yes : Directory::unknown;
    return passes(name, directory, values.contentType, values.fileSize, values.contentModificationDate, now, zone);
}

bool FileSearchQuery::matches(const FileItem& item, const QDateTime& now, const QTimeZone& zone) const
{
    // Two different questions are put to the item: isFolder() decides its type, isDirectory
    // whether a size filter rejects it. A directory for which isFolder() is false therefore gets
    // its type from the extension of its name.
    const std::optional<QString> type = item.isFolder() ? std::optional<QString>(folderMimeType)
                                                        : mimeTypeOfName(item.name);
    return passes(item.name, item.isDirectory ? Directory::yes : Directory::no, type, item.sizeInBytes,
                  item.modifiedAt, now, zone);
}

bool FileSearchQuery::matchesFacts(const QString& name, bool isDirectory, const std::optional<QString>& mimeType,
                                   std::optional<qint64> fileSize, const std::optional<QDateTime>& modifiedAt,
                                   const QDateTime& now, const QTimeZone& zone) const
{
    return passes(name, isDirectory ? Directory::yes : Directory::no, mimeType, fileSize, modifiedAt, now, zone);
}

FileSearchQuery FileSearchQuery::loadSavedOptions(const Defaults& defaults)
{
    QJsonObject stored = defaults.dictionary(optionsKey).value_or(QJsonObject());
    for (auto value = stored.constBegin(); value != stored.constEnd(); ++value) {
        // One value that is not a string discards the whole dictionary, so options are not taken
        // from a half-valid setting. The loop must end at once, because the iterator belongs to
        // the object just replaced.
        if (!value->isString()) {
            stored = {};
            break;
        }
    }
    FileSearchQuery query;
    // Missing or unrecognised values fall to the folder scope and to names without contents, which
    // are also the defaults of a new query.
    query.scope = stored.value(QStringLiteral("scope")).toString() == u"thisMac" ? Scope::thisMac : Scope::folder;
    query.searchesContents = stored.value(QStringLiteral("searchesContents")).toString() == u"true";
    return query;
}

// Stores the scope and the contents flag, leaving out the text and the filters. The flag is
// written as the string "true" or "false", since loadSavedOptions() rejects a dictionary with a
// JSON boolean in it.
void FileSearchQuery::saveOptions(Defaults& defaults, const FileSearchQuery& query)
{
    defaults.setDictionary(optionsKey,
                           {{QStringLiteral("scope"), FileSearchScopes::rawValue(query.scope)},
                            {QStringLiteral("searchesContents"),
                             query.searchesContents ? QStringLiteral("true") : QStringLiteral("false")}});
}

namespace FileSearchScopes {

// The words must stay in step with loadSavedOptions(), which compares with "thisMac" and reads
// anything else as the folder scope.
QString rawValue(Scope scope)
{
    return scope == Scope::thisMac ? QStringLiteral("thisMac") : QStringLiteral("folder");
}

const QList<Scope>& all()
{
    static const QList<Scope> scopes{Scope::folder, Scope::thisMac};
    return scopes;
}

} // namespace FileSearchScopes

namespace FileSearchKinds {

const QList<Kind>& all()
{
    // Built from the table at the first call, so a new row shows up in the list without a change
    // here.
    static const QList<Kind> kinds = [] {
        QList<Kind> list;
        for (const auto& row : kindRows)
            list.append(row.kind);
        return list;
    }();
    return kinds;
}

QString rawValue(Kind kind)
{
    return QString::fromLatin1(kindRow(kind).rawValue);
}

std::optional<Kind> fromRawValue(const QString& text)
{
    for (const auto& row : kindRows) {
        if (text == QLatin1String(row.rawValue))
            return row.kind;
    }
    return std::nullopt;
}

QString title(Kind kind)
{
    return QString::fromLatin1(kindRow(kind).title);
}

std::optional<QString> contentType(Kind kind)
{
    const char* type = kindRow(kind).uniformType;
    if (!type)
        return std::nullopt;
    return QString::fromLatin1(type);
}

// Any and folder are settled before the database is asked. Folders need the exact directory type,
// the same constant that matches() assigns; a name unknown to the database belongs to none of the
// remaining kinds.
bool conforms(const QString& mimeType, Kind kind)
{
    if (kind == Kind::any)
        return true;
    if (kind == Kind::folder)
        return mimeType == folderMimeType;
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(mimeType);
    if (!type.isValid())
        return false;
    switch (kind) {
    case Kind::image:
        return hasTopLevel(type, u"image/");
    case Kind::movie:
        return hasTopLevel(type, u"video/");
    case Kind::music:
        return hasTopLevel(type, u"audio/");
    case Kind::pdf:
        return type.inherits(QStringLiteral("application/pdf"));
    case Kind::text:
        // Source code counts as text where the database derives its type from text/plain.
        return type.inherits(QStringLiteral("text/plain"));
    case Kind::archive:
        return inheritsAny(type, archiveTypes());
    case Kind::application:
        return inheritsAny(type, applicationTypes());
    // Already answered above. Naming them instead of using a default lets a compiler warn when a
    // new Kind has no case.
    case Kind::any:
    case Kind::folder:
        break;
    }
    return false;
}

} // namespace FileSearchKinds

namespace FileSearchDates {

const QList<ModifiedWithin>& all()
{
    static const QList<ModifiedWithin> choices = [] {
        QList<ModifiedWithin> list;
        for (const auto& row : dateRows)
            list.append(row.choice);
        return list;
    }();
    return choices;
}

QString rawValue(ModifiedWithin choice)
{
    return QString::fromLatin1(dateRow(choice).rawValue);
}

std::optional<ModifiedWithin> fromRawValue(const QString& text)
{
    for (const auto& row : dateRows) {
        if (text == QLatin1String(row.rawValue))
            return row.choice;
    }
    return std::nullopt;
}

QString title(ModifiedWithin choice)
{
    return QString::fromLatin1(dateRow(choice).title);
}

// Counts in calendar days of the zone, not in spans of 24 hours from now. An invalid now gives no
// cutoff, so the date filter then lets every file through.
std::optional<QDateTime> cutoffDate(ModifiedWithin choice, const QDateTime& now, const QTimeZone& zone)
{
    if (choice == ModifiedWithin::anyTime || !now.isValid())
        return std::nullopt;
    const QDate today = now.toTimeZone(zone).date();
    QDate day = today;
    switch (choice) {
    case ModifiedWithin::today:
        break;
    case ModifiedWithin::pastWeek:
        // Today is one of the seven days, hence six back: on 2024-03-10 the cutoff is the start of
        // 2024-03-04. The 30 days work alike, with 29 back to 2024-02-10.
        day = today.addDays(-6);
        break;
    case ModifiedWithin::pastMonth:
        day = today.addDays(-29);
        break;
    case ModifiedWithin::pastYear:
        // Keeps month and day where it can; from 2024-02-29 Qt goes to 2023-02-28.
        day = today.addYears(-1);
        break;
    case ModifiedWithin::anyTime:
        return std::nullopt;
    }
    // Qt gives the first moment that exists on that day, which is later than midnight where a
    // clock change skips it.
    const QDateTime start = day.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

} // namespace FileSearchDates

namespace FileSearchSizes {

const QList<Size>& all()
{
    static const QList<Size> sizes = [] {
        QList<Size> list;
        for (const auto& row : sizeRows)
            list.append(row.size);
        return list;
    }();
    return sizes;
}

QString rawValue(Size size)
{
    return QString::fromLatin1(sizeRow(size).rawValue);
}

std::optional<Size> fromRawValue(const QString& text)
{
    for (const auto& row : sizeRows) {
        if (text == QLatin1String(row.rawValue))
            return row.size;
    }
    return std::nullopt;
}

QString title(Size size)
{
    return QString::fromLatin1(sizeRow(size).title);
}

// For example, underOneMegabyte gives 0 and 1'000'000, and overOneGigabyte gives 1'000'000'000
// with an absent upper bound, its 0 in the table being turned into nullopt.
std::optional<std::pair<qint64, std::optional<qint64>>> byteRange(Size size)
{
    const auto& row = sizeRow(size);
    if (row.lower < 0)
        return std::nullopt;
    return std::pair<qint64, std::optional<qint64>>{row.lower,
                                                    row.upper > 0 ? std::optional<qint64>(row.upper) : std::nullopt};
}

} // namespace FileSearchSizes

} // namespace Pallesk
