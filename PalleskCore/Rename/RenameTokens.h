#pragma once

#include "FileItem.h"
#include "FileMetadata.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One bracketed token of rename patterns, such as [Taken:yyyy-MM-dd] or [Track].
struct RenameToken {
    enum class Group { file, photoAndVideo, music };

    QString name;
    QString explanation;
    Group group = Group::file;
    bool isDate = false;
    bool readsMetadata = false;

    // "[Name]", or "[Name:yyyy-MM-dd]" for a date token.
    [[nodiscard]] QString insertionText() const;
    [[nodiscard]] static QString groupTitle(Group group);

    friend bool operator==(const RenameToken&, const RenameToken&) = default;
};

// The token table and the expansion of tokens in a replacement text. A token is "[", one or more ASCII
// letters, optionally ":" and a format without "]", and "]"; names compare without regard to case. Values
// have every "/" turned into "-"; unknown names stay in the text as typed. Pure functions.
namespace RenameTokens {

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    QString name;
    std::optional<QString> format;
};

inline constexpr const char* defaultDateFormat = "yyyy-MM-dd";

[[nodiscard]] const QList<RenameToken>& all();
[[nodiscard]] QList<RenameToken::Group> groups();
[[nodiscard]] QList<Match> matches(const QString& text);
// The token's text, or nothing when the name is no token. Absent facts give the empty text.
[[nodiscard]] std::optional<QString> value(const QString& name, const std::optional<QString>& format,
                                           const QString& baseName, const FileItem& item,
                                           const std::optional<FileMetadata>& metadata);
// A UTS #35 pattern under "en_US_POSIX" in the given zone (an IANA id; empty for the system's zone).
[[nodiscard]] QString formatDate(const std::optional<QDateTime>& date, const std::optional<QString>& format,
                                 const QString& timeZoneId = QString());
// With escaping, values have "\" and "$" escaped for a regular-expression replacement template.
[[nodiscard]] QString expand(const QString& text, const QString& baseName, const FileItem& item,
                             const std::optional<FileMetadata>& metadata, bool escaping);
[[nodiscard]] bool readsMetadata(const QString& text);

} // namespace RenameTokens

} // namespace Pallesk
