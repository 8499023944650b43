/*
 * Reads permissions by shifting an audience's three bits down to the lowest place and masking one
 * of them; the symbolic text is put together from the same tests.
 */
#include "FilePermissions.h"

namespace Pallesk {

namespace {

// With mode 0644, owner shifts to 06 and passes the write mask 02, while group shifts to 064,
// whose last digit 4 fails it.
int shiftOf(FilePermissions::Audience audience)
{
    switch (audience) {
    case FilePermissions::Audience::owner:
        return 6;
    case FilePermissions::Audience::group:
        return 3;
    case FilePermissions::Audience::others:
        break;
    }
    return 0;
}

} // namespace

// The order matters: symbolicText writes its triples in it.
const QList<FilePermissions::Audience>& FilePermissions::allAudiences()
{
    static const QList<Audience> audiences{Audience::owner, Audience::group, Audience::others};
    return audiences;
}

bool FilePermissions::canRead(Audience audience) const
{
    return (mode >> shiftOf(audience)) & 04;
}

bool FilePermissions::canWrite(Audience audience) const
{
    return (mode >> shiftOf(audience)) & 02;
}

bool FilePermissions::canExecute(Audience audience) const
{
    return (mode >> shiftOf(audience)) & 01;
}

QString FilePermissions::octalText() const
{
    // Bits above the low nine are masked off, so 04755 reads "755", and 0004 is padded to "004".
    return QStringLiteral("%1").arg(mode & 0777, 3, 8, QLatin1Char('0'));
}

QString FilePermissions::symbolicText() const
{
    QString text;
    text.reserve(9);
    for (const auto audience : allAudiences()) {
        text += canRead(audience) ? QLatin1Char('r') : QLatin1Char('-');
        text += canWrite(audience) ? QLatin1Char('w') : QLatin1Char('-');
        text += canExecute(audience) ? QLatin1Char('x') : QLatin1Char('-');
    }
    return text;
}

} // namespace Pallesk
