#pragma once

#include "FileChecksums.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace Pallesk {

// The texts and decisions of the pane's Copy Checksum command; the pane runs the hashing and shows them.
namespace ChecksumCommand {

// One hashed file: its name and its checksum (lowercase hexadecimal).
using Result = QPair<QString, QString>;

// "Making the MD5 checksum of “a.txt”…" for one file; "Making MD5 checksums… “a.txt”" for several.
[[nodiscard]] QString workingText(FileChecksum::Algorithm algorithm, const QString& fileName,
                                  qsizetype fileCount);
// The working text, the bytes read and, with a known size, " of " and the size, then " · Esc to stop".
[[nodiscard]] QString progressText(const QString& workingText, std::optional<qint64> bytesRead,
                                   std::optional<qint64> size);
// "Couldn’t read “name”: reason".
[[nodiscard]] QString failureText(const QString& fileName, const QString& description);

// The normalized clipboard checksum to compare with, when exactly one file was hashed and the clipboard
// holds a checksum of the algorithm; absent means the results are copied instead.
[[nodiscard]] std::optional<QString> comparisonChecksum(const std::optional<QString>& clipboardText,
                                                        qsizetype fileCount,
                                                        FileChecksum::Algorithm algorithm);
// The text put on the clipboard: the checksum alone, or "checksum  name" lines (the form `sha256sum -c`
// reads).
[[nodiscard]] QString clipboardText(const QList<Result>& results);
// "Copied the MD5 of “name”" or "Copied the 3 SHA-256 checksums".
[[nodiscard]] QString copiedText(FileChecksum::Algorithm algorithm, const QList<Result>& results);
// "“name” matches the MD5 checksum on the clipboard".
[[nodiscard]] QString matchText(const QString& fileName, FileChecksum::Algorithm algorithm);

// The mismatch alert.
struct Mismatch {
    QString message;
    QString informativeText;
};
[[nodiscard]] Mismatch mismatch(const QString& fileName, FileChecksum::Algorithm algorithm,
                                const QString& fileChecksum, const QString& clipboardChecksum);
// The alert's second button.
[[nodiscard]] QString copyFileChecksumButtonTitle();

} // namespace ChecksumCommand

} // namespace Pallesk
