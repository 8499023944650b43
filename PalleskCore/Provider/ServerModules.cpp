/*
 * Keeps one process-wide table of modules under their lower-cased schemes, behind one mutex.
 * Lookups return copies, which stay usable after a module is replaced or removed.
 */
#include "ServerModules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace Pallesk::ServerModules {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, ServerModule> modules;
};

Registry& registry()
{
    static Registry registry;
    return registry;
}

} // namespace

void add(ServerModule module)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    module.scheme = module.scheme.toLower();
    r.modules.insert(module.scheme, std::move(module));
}

void remove(const QString& scheme)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.modules.remove(scheme.toLower());
}

std::optional<ServerModule> module(const QString& scheme)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    const auto found = r.modules.constFind(scheme.toLower());
    if (found == r.modules.constEnd())
        return std::nullopt;
    return *found;
}

bool hasKind(const QString& kind)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    return std::any_of(r.modules.cbegin(), r.modules.cend(),
                       [&kind](const ServerModule& module) { return module.kind == kind; });
}

std::optional<QString> kindOf(const FileSystemProvider& provider)
{
    // ownsProvider runs on a copy, without the lock: the mutex is not recursive, so a callback
    // that asked the registry something would deadlock, as would the call of module() below.
    QList<ServerModule> modules;
    {
        auto& r = registry();
        const QMutexLocker lock(&r.mutex);
        modules = r.modules.values();
    }
    // The hash has no fixed order, so at most one module should claim a provider.
    for (const auto& candidate : modules) {
        if (candidate.ownsProvider && candidate.ownsProvider(provider))
            return candidate.kind;
    }
    const auto address = provider.url(provider.rootPath());
    if (!address || address->scheme().isEmpty())
        return std::nullopt;
    // A module with ownsProvider has already declined this provider above, so a matching scheme
    // must not give it that module's kind.
    if (const auto found = module(address->scheme()); found && !found->ownsProvider)
        return found->kind;
    return std::nullopt;
}

} // namespace Pallesk::ServerModules
