/*
 * Copies the origin attributes of an archive onto unpacked items. The values are read once from
 * the archive and then set on each item of a tree walk; without any, no walk takes place.
 */
#include "ArchiveOrigin.h"

#include "ExtendedAttributes.h"
#include "LocalPath.h"

#include <QStringList>

#include <ftw.h>
#include <sys/xattr.h>

namespace Pallesk::ArchiveOrigin {

namespace {

void setAll(const QString& path, const Attributes& attributes)
{
    // A failed set is ignored, so marking never fails an extraction.
    for (const auto& [name, value] : attributes)
        (void)ExtendedAttributes::set(path, name, value);
}

// nftw's callback has no context argument.
thread_local const Attributes* walkAttributes = nullptr;

int markItem(const char* path, const struct stat*, int, struct FTW* walk)
{
    // Level 0 is the folder the walk started from; it is left to the caller.
    if (walk->level > 0)
        setAll(LocalPath::fromBytes(QByteArray(path)), *walkAttributes);
    return 0;
}

void markBelow(const QString& folderPath, const Attributes& attributes)
{
    const QByteArray root = LocalPath::toBytes(folderPath);
    // Points at the caller's list only while nftw runs. FTW_PHYS keeps the walk from following
    // symbolic links out of the folder.
    walkAttributes = &attributes;
    ::nftw(root.constData(), markItem, 32, FTW_PHYS);
    walkAttributes = nullptr;
}

} // namespace

const QStringList& attributeNames()
{
    static const QStringList names{QStringLiteral("user.xdg.origin.url"),
                                   QStringLiteral("user.xdg.referrer.url")};
    return names;
}

Attributes read(const QString& archivePath)
{
    Attributes attributes;
    const QByteArray path = LocalPath::toBytes(archivePath);
    for (const auto& name : attributeNames()) {
        const QByteArray attribute = name.toLatin1();
        const ssize_t size = ::getxattr(path.constData(), attribute.constData(), nullptr, 0);
        // A negative size means the attribute is absent or unreadable; empty values and those
        // above 65536 bytes are skipped too.
        if (size <= 0 || size > 65536)
            continue;
        QByteArray value(static_cast<qsizetype>(size), Qt::Uninitialized);
        // A value whose size changed between the two calls is dropped, not stored in part.
        if (::getxattr(path.constData(), attribute.constData(), value.data(), static_cast<size_t>(size)) !=
            size)
            continue;
        attributes.append({name, value});
    }
    return attributes;
}

void applyBelow(const QString& archivePath, const QString& folderPath)
{
    const auto attributes = read(archivePath);
    if (!attributes.isEmpty())
        markBelow(folderPath, attributes);
}

void apply(const QString& archivePath, const QString& path)
{
    const auto attributes = read(archivePath);
    if (attributes.isEmpty())
        return;
    // The walk skips its starting point, so the item itself is marked here; for a single file this
    // is the only marking.
    setAll(path, attributes);
    markBelow(path, attributes);
}

} // namespace Pallesk::ArchiveOrigin
