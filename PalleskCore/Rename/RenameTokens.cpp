/*
 * Finds bracketed tokens in a replacement text and puts in their values for one file. expand
 * collects the matches, asks value for each and writes the results into a copy of the text; value
 * answers from the base name and the file item, or passes on to metadataValue. The token table
 * decides which names exist, and readsMetadata uses its flags to tell whether a text needs file
 * contents read at all. Nothing is kept between calls except the constant table and the compiled
 * expression.
 */
#include "RenameTokens.h"

#include "ProviderPath.h"

#include <QRegularExpression>

#include <unicode/udat.h>

#include <memory>

namespace Pallesk {
namespace {

using Group = RenameToken::Group;

struct DateFormatClose {
    void operator()(UDateFormat* format) const { udat_close(format); }
};

const QRegularExpression& tokenExpression()
{
    // For "[Taken:yyyy]" group 1 is "Taken" and group 2 is "yyyy". "[Taken:]" does not match,
    // since a format needs at least one character, and stays in the text as typed.
    static const QRegularExpression expression(QStringLiteral("\\[([A-Za-z]+)(?::([^\\]]+))?\\]"));
    return expression;
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QString number(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

// Expects the table's name in lower case. Missing metadata or a missing field gives the empty
// text, so the token vanishes from the new name instead of staying visible.
QString metadataValue(const QString& lowered, const std::optional<QString>& format,
                      const std::optional<FileMetadata>& metadata)
{
    if (!metadata)
        return {};
    const FileMetadata& m = *metadata;
    if (lowered == u"created")
        return RenameTokens::formatDate(m.createdAt, format);
    if (lowered == u"taken")
        return RenameTokens::formatDate(m.takenAt, format);
    if (lowered == u"camera")
        return text(m.camera);
    if (lowered == u"width")
        return number(m.width);
    if (lowered == u"height")
        return number(m.height);
    if (lowered == u"artist")
        return text(m.artist);
    if (lowered == u"album")
        return text(m.album);
    if (lowered == u"title")
        return text(m.title);
    // Two is the least width, not the most: 3 gives "03" and 103 stays "103".
    if (lowered == u"track")
        return m.trackNumber ? QStringLiteral("%1").arg(*m.trackNumber, 2, 10, QChar(u'0')) : QString();
    if (lowered == u"year")
        return number(m.year);
    return {};
}

QString escapedForTemplate(QString value)
{
    // Backslashes must go first. With "$" first, "a$b" would become "a\$b", and the second step
    // would double that backslash, leaving the "$" active in the template.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return value;
}

// The pointer leads into the static table behind all(), so it stays valid after the call.
const RenameToken* tokenNamed(const QString& name)
{
    for (const RenameToken& token : RenameTokens::all())
        if (token.name.compare(name, Qt::CaseInsensitive) == 0)
            return &token;
    return nullptr;
}

} // namespace

QString RenameToken::insertionText() const
{
    return isDate ? QStringLiteral("[%1:%2]").arg(name, QLatin1String(RenameTokens::defaultDateFormat))
                  : QStringLiteral("[%1]").arg(name);
}

QString RenameToken::groupTitle(Group group)
{
    switch (group) {
    case Group::file:
        return QStringLiteral("File");
    case Group::photoAndVideo:
        return QStringLiteral("Photo and Video");
    case Group::music:
        return QStringLiteral("Music");
    }
    return {};
}

namespace RenameTokens {

const QList<RenameToken>& all()
{
    // The two flags are isDate and readsMetadata. The second must be true for a token answered by
    // metadataValue, or readsMetadata(text) would deny that the text needs metadata. A new row
    // also needs a branch in value or metadataValue, otherwise its token expands to nothing.
    static const QList<RenameToken> table = {
        {QStringLiteral("Name"), QStringLiteral("The name without its extension"), Group::file, false, false},
        {QStringLiteral("Folder"), QStringLiteral("The enclosing folder’s name"), Group::file, false, false},
        {QStringLiteral("Modified"), QStringLiteral("When the file was last changed"), Group::file, true,
         false},
        {QStringLiteral("Created"), QStringLiteral("When the file was created"), Group::file, true, true},
        {QStringLiteral("Taken"), QStringLiteral("When the photo or video was taken"), Group::photoAndVideo,
         true, true},
        {QStringLiteral("Camera"), QStringLiteral("The camera’s model"), Group::photoAndVideo, false, true},
        {QStringLiteral("Width"), QStringLiteral("Width in pixels"), Group::photoAndVideo, false, true},
        {QStringLiteral("Height"), QStringLiteral("Height in pixels"), Group::photoAndVideo, false, true},
        {QStringLiteral("Artist"), QStringLiteral("The song’s artist"), Group::music, false, true},
        {QStringLiteral("Album"), QStringLiteral("The album"), Group::music, false, true},
        {QStringLiteral("Title"), QStringLiteral("The song’s title"), Group::music, false, true},
        {QStringLiteral("Track"), QStringLiteral("The track number, as 01"), Group::music, false, true},
        {QStringLiteral("Year"), QStringLiteral("The year the song came out"), Group::music, false, true},
    };
    return table;
}

QList<Group> groups()
{
    return {Group::file, Group::photoAndVideo, Group::music};
}

QList<Match> matches(const QString& text)
{
    QList<Match> found;
    auto iterator = tokenExpression().globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        Match m{match.capturedStart(0), match.capturedLength(0), match.captured(1), std::nullopt};
        // A group that took no part starts at -1, so "[Taken]" leaves the format unset and
        // formatDate uses its default pattern.
        if (match.capturedStart(2) >= 0)
            m.format = match.captured(2);
        found.append(m);
    }
    return found;
}

std::optional<QString> value(const QString& name, const std::optional<QString>& format,
                             const QString& baseName, const FileItem& item,
                             const std::optional<FileMetadata>& metadata)
{
    const RenameToken* token = tokenNamed(name);
    if (!token)
        return std::nullopt;
    // Taken from the table's spelling rather than the typed one, so "[TAKEN]" and "[taken]" reach
    // the same branch.
    const QString lowered = token->name.toLower();
    if (lowered == u"name")
        return baseName;
    if (lowered == u"folder") {
        // An item whose path has no parent is treated as lying in the root.
        const auto folder = ProviderPath::parent(item.path);
        return ProviderPath::lastComponent(folder.value_or(ProviderPath::root()));
    }
    if (lowered == u"modified")
        return formatDate(item.modifiedAt, format);
    return metadataValue(lowered, format, metadata);
}

// Absent or invalid dates, and patterns or zones with which ICU cannot build a formatter, give the
// empty text.
QString formatDate(const std::optional<QDateTime>& date, const std::optional<QString>& format,
                   const QString& timeZoneId)
{
    if (!date || !date->isValid())
        return {};
    const QString pattern = format.value_or(QLatin1String(defaultDateFormat));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UDateFormat, DateFormatClose> formatter(
        udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX",
                  timeZoneId.isEmpty() ? nullptr : reinterpret_cast<const UChar*>(timeZoneId.utf16()),
                  timeZoneId.isEmpty() ? 0 : int32_t(timeZoneId.size()),
                  reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()), &status));
    if (U_FAILURE(status))
        return {};
    // Milliseconds since the epoch carry no zone, so the output follows the formatter's zone, not
    // the one stored in the QDateTime.
    const UDate when = UDate(date->toMSecsSinceEpoch());
    QString out(64, Qt::Uninitialized);
    int32_t length = udat_format(formatter.get(), when, reinterpret_cast<UChar*>(out.data()),
                                 int32_t(out.size()), nullptr, &status);
    // 64 units hold the usual patterns. A longer result reports its full length, and the second
    // run gets a buffer of exactly that size.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(length);
        length = udat_format(formatter.get(), when, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                             nullptr, &status);
    }
    if (U_FAILURE(status))
        return {};
    out.resize(length);
    return out;
}

QString expand(const QString& text, const QString& baseName, const FileItem& item,
               const std::optional<FileMetadata>& metadata, bool escaping)
{
    const QList<Match> found = matches(text);
    QString result = text;
    // Works from the last match to the first because a replacement shifts everything after it. In
    // "[Name]_[Year]" the second token starts at 7; putting an eight-character name in first would
    // move it to 9. Values already inserted are not searched again, so a file called "[Year]"
    // keeps that text.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const std::optional<QString> tokenValue = value(it->name, it->format, baseName, item, metadata);
        if (!tokenValue)
            continue;
        QString inserted = *tokenValue;
        inserted.replace(QLatin1Char('/'), QLatin1Char('-'));
        // Only the values are escaped. A "$1" that the user typed in the replacement text still
        // refers to a group, while a "$1" in a file's name comes out literally.
        if (escaping)
            inserted = escapedForTemplate(inserted);
        result.replace(it->start, it->length, inserted);
    }
    return result;
}

bool readsMetadata(const QString& text)
{
    // "[Folder] [Modified]" gives false, as both come from the file item; adding "[Camera]" gives
    // true. Unknown names are passed over.
    for (const Match& match : matches(text))
        if (const RenameToken* token = tokenNamed(match.name); token && token->readsMetadata)
            return true;
    return false;
}

} // namespace RenameTokens

} // namespace Pallesk
