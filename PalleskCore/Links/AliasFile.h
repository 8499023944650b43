#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Pallesk {

// Alias files on this system: a freedesktop link entry ("[Desktop Entry]" with Type=Link and the target's
// file URL), recognised by its content rather than by its name. Paths are provider paths of this computer
// (LocalPath form), so targets whose names are not UTF-8 survive the round trip.
namespace AliasFile {

// The entry's text for a target path; Name is the target's last path component.
[[nodiscard]] QByteArray contents(const QString& targetPath);
// The target path of an entry's text, or absent when the text is not a link entry to a local file.
[[nodiscard]] std::optional<QString> targetPath(const QByteArray& contents);
// Writes a new alias file at aliasPath leading to targetPath; never replaces an existing item (the
// alreadyExists provider error). Other failures are the file system's provider errors. Blocking.
void create(const QString& aliasPath, const QString& targetPath);
// The target of the alias file at path, or absent when path is no regular file or not a link entry.
// Blocking (reads at most a few kilobytes).
[[nodiscard]] std::optional<QString> read(const QString& path);
// The folder an alias file leads to (normalized), or absent when the file is no alias, or its target is
// missing or no folder. Never fails. Blocking.
[[nodiscard]] std::optional<QString> resolveFolder(const QString& path);

} // namespace AliasFile

} // namespace Pallesk
