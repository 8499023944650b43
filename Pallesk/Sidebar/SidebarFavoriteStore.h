#pragma once

#include "SidebarFavorite.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace Pallesk {

class Defaults;

// The user's favourites, kept under "SidebarFavorites" in the standard defaults. Until the user changes
// anything the default list applies (the standard folders that exist at the time of asking). Every change is
// saved and announced with "Pallesk.SidebarFavoritesDidChange" (object: the store) before it returns.
// Main thread only.
class SidebarFavoriteStore : public QObject {
    Q_OBJECT
public:
    using DefaultList = std::function<QList<SidebarFavorite>()>;

    static SidebarFavoriteStore& shared();
    // A store over defaults (tests); defaultList replaces the standard folders when given.
    explicit SidebarFavoriteStore(Defaults& defaults, DefaultList defaultList = {}, QObject* parent = nullptr);

    // Reads the key again: absent, or not a list, means the default list applies.
    void load();

    [[nodiscard]] const std::optional<QList<SidebarFavorite>>& customFavorites() const { return m_custom; }
    [[nodiscard]] QList<SidebarFavorite> defaultFavorites() const;
    [[nodiscard]] QList<SidebarFavorite> favorites() const;

    void setFavorites(const QList<SidebarFavorite>& favorites);
    // Inserts the list at index (the end when absent or past the end), first taking out an equal entry for
    // each inserted one, so an entry already listed moves.
    void insertFavorites(const QList<SidebarFavorite>& inserted, std::optional<qsizetype> index = std::nullopt);
    void removeFavorite(const SidebarFavorite& favorite);
    void restoreDefaults();

    [[nodiscard]] static std::optional<qsizetype> index(const SidebarFavorite& favorite,
                                                        const QList<SidebarFavorite>& list);
    // The standard places of the sidebar that exist now (StandardLocation::sidebarLocations), as favourites.
    [[nodiscard]] static QList<SidebarFavorite> standardFolders();

private:
    Defaults& m_defaults;
    DefaultList m_defaultList;
    std::optional<QList<SidebarFavorite>> m_custom;
};

} // namespace Pallesk
