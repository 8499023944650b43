/*
 * Checks a proposed bucket name rule by rule and returns the message of the first broken rule, so
 * the order of the checks decides what the user reads.
 */
#include "S3BucketName.h"

#include <QStringList>

namespace Pallesk::S3BucketName {

namespace {

bool isLetterOrDigit(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

bool looksLikeIPv4Address(const QString& name)
{
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (part.isEmpty() || !ok || value > 255 || part.startsWith(u'+'))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> problem(const QString& name)
{
    // Counts code points, so a character outside the basic plane counts once. The length test also
    // guarantees that first() and last() below have an element.
    const QList<uint> scalars = name.toUcs4();
    if (scalars.size() < 3 || scalars.size() > 63)
        return QStringLiteral("Use 3 to 63 characters.");
    for (const uint c : scalars) {
        if (!isLetterOrDigit(c) && c != U'.' && c != U'-')
            return QStringLiteral("Use only lowercase letters, numbers, dots and hyphens.");
    }
    if (!isLetterOrDigit(scalars.first()) || !isLetterOrDigit(scalars.last()))
        return QStringLiteral("Start and end with a letter or number.");
    if (name.contains(QStringLiteral("..")))
        return QStringLiteral("Don’t use two dots in a row.");
    if (looksLikeIPv4Address(name))
        return QStringLiteral("Don’t use an IP address.");
    return std::nullopt;
}

} // namespace Pallesk::S3BucketName
