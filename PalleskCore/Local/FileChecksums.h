#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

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

// Called with the number of bytes read so far, once per chunk, on the computing thread.
using Progress = std::function<void(qint64 bytesRead)>;

// The checksum text (lowercase hexadecimal) of every requested algorithm, from one read of the file. The
// algorithms are hashed side by side on threads of their own. Read failures pass on unchanged; a cancelled
// job stops at the next chunk with CancellationError.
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
