/*
 * Creates links beside their items, either as alias files or as symbolic links. makeLinks()
 * searches for a free name by trying createLink() on candidates and records each result, and
 * recreateLinks() replays such records at their exact paths.
 */
#include "FileLinks.h"

#include "AliasFile.h"
#include "AvailableName.h"
#include "FileNaming.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"

#include <cerrno>
#include <unistd.h>

namespace Pallesk::FileLinks {

QString nameSuffix(Kind kind)
{
    return kind == Kind::alias ? QStringLiteral(" alias") : QStringLiteral(" symlink");
}

QString actionName(Kind kind)
{
    return kind == Kind::alias ? QStringLiteral("Make Alias") : QStringLiteral("Make Symbolic Link");
}

void createLink(const QString& linkPath, const QString& itemPath, Kind kind)
{
    if (kind == Kind::alias) {
        AliasFile::create(linkPath, itemPath);
        return;
    }
    // For "/a/photo.jpg" the stored target is just "photo.jpg", so the link must lie in "/a" to
    // resolve, and it keeps working when the whole folder is moved.
    const QByteArray target = LocalPath::toBytes(ProviderPath::lastComponent(itemPath));
    if (::symlink(target.constData(), LocalPath::toBytes(linkPath).constData()) != 0)
        throw posixProviderError(errno, linkPath);
}

Outcome makeLinks(const QStringList& itemPaths, Kind kind, FileSystemProvider& provider)
{
    Outcome outcome;
    for (const QString& itemPath : itemPaths) {
        try {
            const QString folder = ProviderPath::parent(itemPath).value_or(provider.rootPath());
            const QString baseName = ProviderPath::lastComponent(itemPath) + nameSuffix(kind);
            // Creation itself claims the name, so a name taken meanwhile moves on to the next number.
            const QString linkPath =
                FileNaming::createWithAvailableName(baseName, folder, false, [&](const QString& candidate) {
                    createLink(candidate, itemPath, kind);
                });
            outcome.links.append({linkPath, itemPath});
        } catch (...) {
            // The exception is stored rather than passed on, so the caller still learns which
            // links exist.
            outcome.error = std::current_exception();
            break;
        }
    }
    return outcome;
}

// No other name is tried here: a taken path throws, and the links made before it stay.
void recreateLinks(const QList<Link>& links, Kind kind)
{
    for (const auto& link : links)
        createLink(link.path, link.originalPath, kind);
}

} // namespace Pallesk::FileLinks
