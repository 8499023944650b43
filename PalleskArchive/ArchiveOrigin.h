#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace Pallesk {

// Where an archive came from, passed on to what is unpacked or exported from it: the origin attributes
// that browsers and `wget --xattr` set on a download ("user.xdg.origin.url", "user.xdg.referrer.url").
// Attributes are set without following links; a refusal (a file system without user attributes, a link)
// is ignored.
namespace ArchiveOrigin {

using Attributes = QList<std::pair<QString, QByteArray>>;

[[nodiscard]] const QStringList& attributeNames();
// The archive's origin attributes, read in full (the target's when the path is a link); empty when it has
// none.
[[nodiscard]] Attributes read(const QString& archivePath);
// Gives every item below the folder, at any depth, the archive's origin attributes; the folder itself not.
void applyBelow(const QString& archivePath, const QString& folderPath);
// The item at the path and, for a folder, everything below it.
void apply(const QString& archivePath, const QString& path);

} // namespace ArchiveOrigin

} // namespace Pallesk
