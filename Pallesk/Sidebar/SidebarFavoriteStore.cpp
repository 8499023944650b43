/*
 * Keeps the favourites in memory and in the defaults, and answers with a default list while no
 * custom one is set. m_custom decides which: load, setFavorites and restoreDefaults set or clear
 * it, and favorites reads it. insertFavorites and removeFavorite edit a copy of the current list
 * and hand it to setFavorites, so the first such change turns the default list into a custom one.
 */
#include "SidebarFavoriteStore.h"

#include "Defaults.h"
#include "NotificationCenter.h"
#include "StandardLocation.h"
#include "StoredRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Pallesk {

namespace {

const QString favoritesKey = QStringLiteral("SidebarFavorites");

} // namespace

SidebarFavoriteStore& SidebarFavoriteStore::shared()
{
    static SidebarFavoriteStore store(Defaults::standard());
    return store;
}

SidebarFavoriteStore::SidebarFavoriteStore(Defaults& defaults, DefaultList defaultList, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_defaultList(std::move(defaultList))
{
    load();
}

void SidebarFavoriteStore::load()
{
    // A stored list is read record by record: an unreadable record is skipped, the rest stays.
    if (!m_defaults.array(favoritesKey)) {
        // An absent m_custom means the default list; a present but empty one means that there are
        // no favourites.
        m_custom.reset();
        return;
    }
    m_custom = StoredRecords::load<SidebarFavorite>(m_defaults, favoritesKey, &SidebarFavorite::fromJson);
}

QList<SidebarFavorite> SidebarFavoriteStore::defaultFavorites() const
{
    // A supplied function wins over the remembered list, so rememberDefaultFavorites does not
    // change what such a store answers.
    if (m_defaultList)
        return m_defaultList();
    // The cloud folders need the mount table and the desktop's mounts: only a worker looks at them.
    if (m_rememberedDefaults)
        return *m_rememberedDefaults;
    return standardFolders(StandardLocation::sidebarPlaces());
}

void SidebarFavoriteStore::rememberDefaultFavorites(const QList<SidebarFavorite>& favorites)
{
    // Neither saved nor announced here, and favorites uses it only while m_custom is absent.
    m_rememberedDefaults = favorites;
}

QList<SidebarFavorite> SidebarFavoriteStore::favorites() const
{
    return m_custom ? *m_custom : defaultFavorites();
}

void SidebarFavoriteStore::setFavorites(const QList<SidebarFavorite>& favorites)
{
    // Set before the save, which is handed the notification, so an observer that calls favorites
    // gets the new list.
    m_custom = favorites;
    StoredRecords::save<SidebarFavorite>(m_defaults, favoritesKey, favorites, &SidebarFavorite::toJson,
                                         Notifications::sidebarFavoritesDidChange, this);
}

void SidebarFavoriteStore::insertFavorites(const QList<SidebarFavorite>& inserted,
                                           std::optional<qsizetype> index)
{
    QList<SidebarFavorite> list = favorites();
    qsizetype target = index && *index >= 0 && *index <= list.size() ? *index : list.size();
    for (const auto& favorite : inserted) {
        if (const auto existing = SidebarFavoriteStore::index(favorite, list)) {
            list.removeAt(*existing);
            // Taking out an entry before the target shifts the rest left. Moving B to index 3 in
            // A, B, C, D removes index 1, lowers the target to 2 and gives A, C, B, D: still
            // before D, as asked.
            if (*existing < target)
                --target;
        }
    }
    for (qsizetype offset = 0; offset < inserted.size(); ++offset)
        list.insert(target + offset, inserted[offset]);
    setFavorites(list);
}

void SidebarFavoriteStore::removeFavorite(const SidebarFavorite& favorite)
{
    QList<SidebarFavorite> list = favorites();
    list.removeAll(favorite);
    setFavorites(list);
}

void SidebarFavoriteStore::restoreDefaults()
{
    // Cleared before the post, so observers already read the default list.
    m_custom.reset();
    m_defaults.remove(favoritesKey);
    NotificationCenter::shared().post(Notifications::sidebarFavoritesDidChange, this);
}

std::optional<qsizetype> SidebarFavoriteStore::index(const SidebarFavorite& favorite,
                                                     const QList<SidebarFavorite>& list)
{
    const auto position = list.indexOf(favorite);
    if (position < 0)
        return std::nullopt;
    return position;
}

QList<SidebarFavorite> SidebarFavoriteStore::standardFolders(const QList<StandardLocation>& locations)
{
    QList<SidebarFavorite> folders;
    for (const auto& location : locations) {
        const auto favorite = SidebarFavorite::folder(location.path);
        // The first location with a path wins, and paths are compared as SidebarFavorite compares
        // them.
        if (!folders.contains(favorite))
            folders.append(favorite);
    }
    return folders;
}

} // namespace Pallesk
