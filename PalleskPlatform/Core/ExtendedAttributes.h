#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// Extended attributes of local files, never following symbolic links. Paths are provider texts (see
// LocalPath). Reads cap the value size; failures report errno.
namespace ExtendedAttributes {

// The value, or absent when the attribute is missing, larger than maxSize, or unreadable.
[[nodiscard]] std::optional<QByteArray> get(const QString& path, const QString& name, qint64 maxSize = 65536);
// The same for a file given by its bytes and an attribute name in UTF-8; one system call when the value is
// small or missing, as it is for most files of a listing.
[[nodiscard]] std::optional<QByteArray> get(const QByteArray& file, const char* name, qint64 maxSize = 65536);
// The same for the entry named entryName in the open folder directoryFd whose path, in bytes and with a
// trailing "/", is folderPrefix: looked up relative to the folder where the kernel can (getxattrat), else by
// the entry's whole path.
[[nodiscard]] std::optional<QByteArray> getAt(int directoryFd, const QByteArray& folderPrefix,
                                              const char* entryName, const char* name,
                                              qint64 maxSize = 65536);
// Sets the value; answers 0 or the errno of the failure.
int set(const QString& path, const QString& name, const QByteArray& value);
// Removes the attribute; answers 0 (also when it was missing) or the errno of the failure.
int remove(const QString& path, const QString& name);
// The attribute names of the file (empty on failure).
[[nodiscard]] QStringList names(const QString& path);
// Whether the file system of the folder accepts user attributes (probes with a temporary file).
[[nodiscard]] bool supportsUserAttributes(const QString& folder);

} // namespace ExtendedAttributes

} // namespace Pallesk
