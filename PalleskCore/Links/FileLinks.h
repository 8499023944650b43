#pragma once

#include "FileSystemProvider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

namespace Pallesk {

// Make Alias and Make Symbolic Link: one link per item, in the item's own folder, under a free name.
namespace FileLinks {

enum class Kind { alias, symbolicLink };

// One created link: where it is, and the item it was made for.
struct Link {
    QString path;
    QString originalPath;

    friend bool operator==(const Link&, const Link&) = default;
};

// What a run made: the links in creation order, and the failure that stopped it (null when none).
struct Outcome {
    QList<Link> links;
    std::exception_ptr error;
};

// " alias" or " symlink".
[[nodiscard]] QString nameSuffix(Kind kind);
// "Make Alias" or "Make Symbolic Link".
[[nodiscard]] QString actionName(Kind kind);

// Makes one link at linkPath: a symbolic link whose target is the item's bare name (relative: the link lies
// in the item's folder), or an alias file. Never replaces an item (alreadyExists). Blocking.
void createLink(const QString& linkPath, const QString& itemPath, Kind kind);

// Makes a link for each path in order, on this computer's provider: the name is the item's name with the
// kind's suffix, numbered at the very end when taken ("photo.jpg alias 2"). Stops at the first failure and
// keeps what was made. Blocking: never on the main thread.
[[nodiscard]] Outcome makeLinks(const QStringList& itemPaths, Kind kind, FileSystemProvider& provider);

// Makes the links again at their old paths (redo); the first failure is thrown.
void recreateLinks(const QList<Link>& links, Kind kind);

} // namespace FileLinks

} // namespace Pallesk
