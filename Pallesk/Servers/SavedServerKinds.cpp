#include "SavedServerKinds.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace Pallesk::SavedServerKinds {

namespace {

struct Registry {
    Registry()
    {
        for (auto& kind : presentServerKinds())
            kinds.insert(kind->key(), std::move(kind));
    }

    QMutex mutex;
    QHash<QString, SavedServerKindPtr> kinds;
};

Registry& registry()
{
    static Registry registry;
    return registry;
}

} // namespace

void add(SavedServerKindPtr kind)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.kinds.insert(kind->key(), std::move(kind));
}

void remove(const QString& key)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.kinds.remove(key);
}

SavedServerKindPtr find(const QString& key)
{
    auto& r = registry();
    const QMutexLocker lock(&r.mutex);
    return r.kinds.value(key);
}

QList<SavedServerKindPtr> all()
{
    QList<SavedServerKindPtr> kinds;
    {
        auto& r = registry();
        const QMutexLocker lock(&r.mutex);
        kinds = r.kinds.values();
    }
    std::sort(kinds.begin(), kinds.end(), [](const SavedServerKindPtr& a, const SavedServerKindPtr& b) {
        return a->order() < b->order();
    });
    return kinds;
}

std::optional<int> runHelperProgram(int argc, char** argv)
{
    for (const auto& kind : all()) {
        if (const auto status = kind->runHelperProgram(argc, argv))
            return status;
    }
    return std::nullopt;
}

void registerCommands()
{
    for (const auto& kind : all())
        kind->registerCommands();
}

} // namespace Pallesk::SavedServerKinds
