#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Pallesk {

// Local paths are bytes on Linux. This conversion is lossless: valid UTF-8 decodes as it is and each byte
// that does not decode becomes U+DC80 + (byte - 0x80) (a lone low surrogate), which encodes back to the
// same byte. Every name can therefore be listed, opened, renamed and copied.
namespace LocalPath {

[[nodiscard]] QString fromBytes(const QByteArray& bytes);
[[nodiscard]] QByteArray toBytes(const QString& path);
// The text shown to the user: escaped bytes appear as U+FFFD.
[[nodiscard]] QString displayText(const QString& path);
// displayText for a name or path in a single line of a view or header: control characters become visible
// marks (C0 as the Control Pictures, so a line feed is "␊"; DEL as "␡"; C1 as U+FFFD), and so do the
// bidirectional formatting characters, which would otherwise reorder what is shown ("⟨U+202E⟩"), so a name
// always reads in the order of its characters.
[[nodiscard]] QString visibleText(const QString& path);
// The path with the home folder written as "~": "~" for the home folder itself, "~/..." below it (never
// when home is "/", where every path would be below it); any other path as it is. The text is not made
// displayable: callers pass it through displayText or visibleText as their view needs.
[[nodiscard]] QString homeAbbreviated(const QString& path, const QString& home);
// homeAbbreviated with this user's home folder (QDir::homePath()).
[[nodiscard]] QString homeAbbreviated(const QString& path);
// True when the text holds escaped bytes.
[[nodiscard]] bool hasEscapedBytes(const QString& path);
// The path with every link and "." or ".." resolved (realpath); absent when it cannot be resolved.
[[nodiscard]] std::optional<QString> resolved(const QString& path);

} // namespace LocalPath

} // namespace Pallesk
