#include "ArchiveError.h"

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

QString quotedName(const QString& name)
{
    constexpr qsizetype longest = 100;
    QString text = name;
    if (name.size() > longest) {
        qsizetype head = longest / 2;
        if (name.at(head - 1).isHighSurrogate())
            --head;
        qsizetype tail = name.size() - longest / 2;
        if (name.at(tail).isLowSurrogate())
            ++tail;
        text = name.left(head) + QChar(0x2026) + name.mid(tail);
    }
    return QStringLiteral("“") + text + QStringLiteral("”");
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

} // namespace Pallesk
