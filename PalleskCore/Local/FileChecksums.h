#pragma once

#include "Error.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace Pallesk {

class FileSystemProvider;

// MD5, SHA-1 and SHA-256 checksums of one file of any provider, read once through its readContents stream.
namespace FileChecksum {

enum class Algorithm { md5, sha1, sha256 };

[[nodiscard]] const QList<Algorithm>& allCases();
// "md5", "sha1", "sha256".
[[nodiscard]] QString rawValue(Algorithm algorithm);
// Exactly the three lowercase raw values; absent for anything else.
[[nodiscard]] std::optional<Algorithm> fromRawValue(const QString& text);
// "MD5", "SHA-1", "SHA-256".
[[nodiscard]] QString title(Algorithm algorithm);
// Length of the checksum text: 32, 40, 64.
[[nodiscard]] int hexLength(Algorithm algorithm);

// Of this computer only regular files are read, links followed: a device would be read without end (or give
// an empty file's checksums, as /dev/null does), a pipe or a socket would wait for a peer, a folder holds no
// bytes. What a path leads to instead, by its type (st_mode); absent for a regular file.
enum class NonFileKind { device, pipe, socket, folder };
[[nodiscard]] std::optional<NonFileKind> nonFileKind(mode_t mode);
// "“zero” leads to a device, not a file, so it has no checksum." for a link, "“pipe” is a pipe, not a file,
// so it has no checksum." otherwise.
[[nodiscard]] QString refusalText(const QString& name, bool isLink, NonFileKind kind);

// What checksums throws for a path of this computer that leads to no regular file; nothing of it was read.
class NotAFileError final : public Error {
public:
    NotAFileError(QString name, bool isLink, NonFileKind kind);

    [[nodiscard]] NonFileKind kind() const { return m_kind; }
    // refusalText of the name.
    [[nodiscard]] QString description() const override;

private:
    QString m_name;
    bool m_isLink;
    NonFileKind m_kind;
};

// Called with the number of bytes read so far, once per chunk, on the computing thread.
using Progress = std::function<void(qint64 bytesRead)>;

// The checksum text (lowercase hexadecimal) of every requested algorithm, from one read of the file. The
// algorithms are hashed side by side on threads of their own. Read failures pass on unchanged; a cancelled
// job stops at the next chunk with CancellationError. A provider of this computer (isLocal) has its path
// opened here, so that only a regular file is read: anything else fails with NotAFileError, judged before
// the open and again on the opened descriptor, and an open never waits on a pipe. Other providers' files
// are read through readContents.
[[nodiscard]] QMap<Algorithm, QString> checksums(const QList<Algorithm>& algorithms, const QString& path,
                                                 FileSystemProvider& provider, const Progress& progress = {});
// The checksum of one algorithm.
[[nodiscard]] QString checksum(Algorithm algorithm, const QString& path, FileSystemProvider& provider,
                               const Progress& progress = {});

// A pasted text in canonical form (trimmed, lowercase), or absent when it is not a checksum of the algorithm.
[[nodiscard]] std::optional<QString> normalizedChecksum(const QString& text, Algorithm algorithm);
// The pasteboard text: one checksum alone; several as "checksum  name" lines joined by "\n".
[[nodiscard]] QString listText(const QList<QPair<QString, QString>>& entries);

} // namespace FileChecksum

} // namespace Pallesk
