#pragma once

#include "SidebarFavorite.h"
#include "StandardLocation.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace Pallesk {

class Defaults;

// The user's favourites, kept under "SidebarFavorites" in the standard defaults. Until the user changes
// anything the default list applies (the standard folders and cloud folders that exist). Every change is
// saved and announced with "Pallesk.SidebarFavoritesDidChange" (object: the store) before it returns.
// Main thread only.
class SidebarFavoriteStore : public QObject {
    Q_OBJECT
public:
    using DefaultList = std::function<QList<SidebarFavorite>()>;

    static SidebarFavoriteStore& shared();
    // A store over defaults (tests); defaultList replaces the standard folders when given.
    explicit SidebarFavoriteStore(Defaults& defaults, DefaultList defaultList = {},
                                  QObject* parent = nullptr);

    // Reads the key again: absent, or not a list, means the default list applies.
    void load();

    [[nodiscard]] const std::optional<QList<SidebarFavorite>>& customFavorites() const { return m_custom; }
    // The default list as the sidebar last worked it out off the main thread (with the cloud folders); before
    // that, the standard places that exist (their folders looked at on the calling thread).
    [[nodiscard]] QList<SidebarFavorite> defaultFavorites() const;
    // Keeps the default list the sidebar worked out, for the main thread's later questions.
    void rememberDefaultFavorites(const QList<SidebarFavorite>& favorites);
    [[nodiscard]] QList<SidebarFavorite> favorites() const;

    void setFavorites(const QList<SidebarFavorite>& favorites);
    // Inserts the list at index (the end when absent or past the end), first taking out an equal entry for
    // each inserted one, so an entry already listed moves.
    void insertFavorites(const QList<SidebarFavorite>& inserted,
                         std::optional<qsizetype> index = std::nullopt);
    void removeFavorite(const SidebarFavorite& favorite);
    void restoreDefaults();

    [[nodiscard]] static std::optional<qsizetype> index(const SidebarFavorite& favorite,
                                                        const QList<SidebarFavorite>& list);
    // The folders of the sidebar's standard locations (StandardLocation::sidebarLocations), as favourites,
    // each once.
    [[nodiscard]] static QList<SidebarFavorite> standardFolders(const QList<StandardLocation>& locations);

private:
    Defaults& m_defaults;
    DefaultList m_defaultList;
    std::optional<QList<SidebarFavorite>> m_custom;
    std::optional<QList<SidebarFavorite>> m_rememberedDefaults;
};

} // namespace Pallesk
