/*
 * Finds and removes the record file that belongs to an item in a freedesktop Trash, working from
 * the item's path alone.
 */
#include "TrashInfo.h"

#include "LocalPath.h"
#include "ProviderPath.h"

#include <unistd.h>

namespace Pallesk::TrashInfo {

std::optional<QString> infoPath(const QString& trashedItemPath)
{
    const auto files = ProviderPath::parent(trashedItemPath);
    // Only direct children of files/ qualify: "Trash/files/a.txt" gives
    // "Trash/info/a.txt.trashinfo", while "Trash/files/sub/a.txt" has the parent "sub" and gives
    // nothing.
    if (!files || ProviderPath::lastComponent(*files) != QLatin1String("files"))
        return std::nullopt;
    const auto trash = ProviderPath::parent(*files);
    if (!trash)
        return std::nullopt;
    const auto name = ProviderPath::lastComponent(trashedItemPath);
    return ProviderPath::join(ProviderPath::join(*trash, QStringLiteral("info")),
                              name + QStringLiteral(".trashinfo"));
}

void forget(const QString& trashedItemPath)
{
    if (const auto path = infoPath(trashedItemPath))
        ::unlink(LocalPath::toBytes(*path).constData());
}

} // namespace Pallesk::TrashInfo
