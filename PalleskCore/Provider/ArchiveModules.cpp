/*
 * Holds one optional module behind a mutex and answers questions about archives through its
 * callbacks. Each question copies the module under the lock and runs the callback after the lock
 * is released, so a callback may use the registry itself without deadlock.
 */
#include "ArchiveModules.h"

#include "ProviderPath.h"

#include <QMutex>
#include <QMutexLocker>

namespace Pallesk::ArchiveModules {

namespace {

struct Registry {
    QMutex mutex;
    std::optional<ArchiveModule> module;
};

Registry& registry()
{
    static Registry registry;
    return registry;
}

} // namespace

void set(std::optional<ArchiveModule> module)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.module = std::move(module);
}

std::optional<ArchiveModule> module()
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    return r.module;
}

bool canBrowse(const QString& fileName)
{
    const auto found = module();
    // A module may leave a callback empty; calling an empty std::function would throw.
    return found && found->canBrowse && found->canBrowse(fileName);
}

std::optional<QString> archivePathOf(const FileSystemProvider& provider)
{
    const auto found = module();
    if (!found || !found->archivePathOf)
        return std::nullopt;
    return found->archivePathOf(provider);
}

std::optional<QString> containingFolderOf(const FileSystemProvider& provider)
{
    const auto path = archivePathOf(provider);
    if (!path)
        return std::nullopt;
    // An archive path without a parent answers the root, so none means only that no archive path
    // was found.
    return ProviderPath::parent(*path).value_or(ProviderPath::root());
}

} // namespace Pallesk::ArchiveModules
