#pragma once

#include "FileTag.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Pallesk {

// Reading and writing the tags of local files, kept in the "user." extended attribute of the tag property
// list. Symbolic links have no tags on Linux.
namespace FileTags {

// The attribute's name on this system.
[[nodiscard]] QString attributeName();
// The file's tags in stored order; every problem gives the empty list. Links are not followed.
[[nodiscard]] QList<FileTag> tags(const QString& path);
// The same for a local file given by its bytes (LocalPath::toBytes), as listings have them at hand.
[[nodiscard]] QList<FileTag> tagsOfLocalFile(const QByteArray& fsPath);
// The same for the entry entryName of the open folder directoryFd, whose path in bytes with a trailing "/" is
// folderPrefix.
[[nodiscard]] QList<FileTag> tagsOfLocalEntry(int directoryFd, const QByteArray& folderPrefix,
                                              const char* entryName);
// Decodes the attribute's bytes (binary or XML property list).
[[nodiscard]] QList<FileTag> decode(const QByteArray& attribute);
// Replaces the file's tags by names in order (an empty list removes the attribute), keeping the colour each
// name already has on the file and giving the seven label names their colours; the attribute is written as a
// binary property list of "Name\n<colour number>" strings. Throws an Error with a sentence naming the file on
// failure (a link, a missing file, a refused attribute, a name holding a line feed or a null character).
void setTags(const QStringList& names, const QString& path);

} // namespace FileTags

} // namespace Pallesk
