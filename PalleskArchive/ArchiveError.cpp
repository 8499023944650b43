#include "ArchiveError.h"

#include <QRegularExpression>

namespace Pallesk {

ArchiveError::ArchiveError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

ArchiveError ArchiveError::toolFailed(const QString& message)
{
    return {Kind::toolFailed, message};
}

ArchiveError ArchiveError::unsupportedArchive(const QString& archiveName)
{
    return {Kind::unsupportedArchive, archiveName};
}

ArchiveError ArchiveError::passwordRequired(const QString& archiveName)
{
    return {Kind::passwordRequired, archiveName};
}

QString ArchiveError::description() const
{
    switch (m_kind) {
    case Kind::toolFailed:
        return m_text;
    case Kind::unsupportedArchive:
        return QStringLiteral("Pallesk can’t extract “") + m_text + QStringLiteral("”.");
    case Kind::passwordRequired:
        return QStringLiteral("“") + m_text +
               QStringLiteral("” needs its password, or the one entered isn’t right.");
    }
    return m_text;
}

QString shortenedInTheMiddle(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype head = longest / 2;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = text.size() - longest / 2;
    if (tail < text.size() && text.at(tail).isLowSurrogate())
        ++tail;
    return text.left(head) + QChar(0x2026) + text.mid(tail);
}

QString quotedName(const QString& name)
{
    return QStringLiteral("“") + shortenedInTheMiddle(name, 100) + QStringLiteral("”");
}

bool isArchiveError(const std::exception_ptr& error, ArchiveError::Kind kind)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ArchiveError& archiveError) {
        return archiveError.kind() == kind;
    } catch (...) {
    }
    return false;
}

bool saysDataDoesNotCheckOut(const QString& text)
{
    // libarchive's words: "ZIP bad CRC: …", "ZIP bad Authentication code", "ZIP decompression failed (-3)",
    // "bzip2 decompression failed", "lzma data error (error 9)", "xz data error (error 9)", "Error during
    // zstd decompression: …", "ZIP uncompressed data is wrong size (…)".
    static const QRegularExpression words(QStringLiteral(
        "bad CRC|bad Authentication code|[Dd]ecompression failed|data error|data is wrong size|"
        "during \\w+ decompression"));
    return words.match(text).hasMatch();
}

} // namespace Pallesk
