/*
 * Pure text building and small decisions without state: each function works from its arguments
 * alone. During hashing, workingText() supplies the base that progressText() extends. Afterwards
 * comparisonChecksum() tells whether to compare, with matchText() or mismatch() for the outcome,
 * or to copy, with clipboardText() and copiedText().
 */
#include "ChecksumCommand.h"

#include "ByteCountFormatter.h"

namespace Pallesk::ChecksumCommand {

QString workingText(FileChecksum::Algorithm algorithm, const QString& fileName, qsizetype fileCount)
{
    const QString name = FileChecksum::title(algorithm);
    if (fileCount < 2)
        return QStringLiteral("Making the %1 checksum of “%2”…").arg(name, fileName);
    // Both values go into one arg() call, so a file name that itself contains “%1” isn't taken for
    // a placeholder.
    return QStringLiteral("Making %1 checksums… “%2”").arg(name, fileName);
}

QString progressText(const QString& workingText, std::optional<qint64> bytesRead, std::optional<qint64> size)
{
    QString text = workingText;
    // The size appears only together with a byte count; a size alone is left out.
    if (bytesRead) {
        text += u' ' + ByteCountFormatter::string(*bytesRead);
        if (size)
            text += QStringLiteral(" of ") + ByteCountFormatter::string(*size);
    }
    return text + QStringLiteral(" · Esc to stop");
}

QString failureText(const QString& fileName, const QString& description)
{
    return QStringLiteral("Couldn’t read “%1”: %2").arg(fileName, description);
}

std::optional<QString> comparisonChecksum(const std::optional<QString>& clipboardText, qsizetype fileCount,
                                          FileChecksum::Algorithm algorithm)
{
    // With several files there is no telling which one the clipboard's checksum belongs to, so no
    // comparison is made.
    if (!clipboardText || fileCount != 1)
        return std::nullopt;
    return FileChecksum::normalizedChecksum(*clipboardText, algorithm);
}

QString clipboardText(const QList<Result>& results)
{
    // A name holding a backslash or a line feed would break its line; such lines take the checksum tools'
    // escaped form (a leading backslash, then "\\" and "\n" in the name). Other lines stay as they are.
    QList<Result> lines;
    for (const auto& [name, sum] : results) {
        // A single result needs no escaping, as its name isn't part of the copied text.
        if (results.size() > 1 && (name.contains(u'\\') || name.contains(u'\n'))) {
            QString escapedName = name;
            // Backslashes must be doubled first, or the one added for a line feed would be doubled
            // too. The name a\b becomes a\\b, and its checksum gets one leading backslash to mark
            // the line as escaped.
            escapedName.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
            lines.append({escapedName, u'\\' + sum});
        } else {
            lines.append({name, sum});
        }
    }
    return FileChecksum::listText(lines);
}

QString copiedText(FileChecksum::Algorithm algorithm, const QList<Result>& results)
{
    const QString name = FileChecksum::title(algorithm);
    if (results.size() == 1)
        return QStringLiteral("Copied the %1 of “%2”").arg(name, results.first().first);
    return QStringLiteral("Copied the %1 %2 checksums").arg(results.size()).arg(name);
}

QString matchText(const QString& fileName, FileChecksum::Algorithm algorithm)
{
    return QStringLiteral("“%1” matches the %2 checksum on the clipboard")
        .arg(fileName, FileChecksum::title(algorithm));
}

Mismatch mismatch(const QString& fileName, FileChecksum::Algorithm algorithm, const QString& fileChecksum,
                  const QString& clipboardChecksum)
{
    // Both checksums are given in full on lines of their own, so they can be compared by eye.
    return {QStringLiteral("“%1” doesn’t match the %2 checksum on the clipboard.")
                .arg(fileName, FileChecksum::title(algorithm)),
            QStringLiteral("The file may be damaged, incomplete or a different version.\n\nFile:\n") +
                fileChecksum + QStringLiteral("\n\nClipboard:\n") + clipboardChecksum};
}

QString copyFileChecksumButtonTitle()
{
    return QStringLiteral("Copy the File’s Checksum");
}

} // namespace Pallesk::ChecksumCommand
