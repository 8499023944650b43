#pragma once

#include "FileTag.h"
#include "Jobs.h"
#include "SavedServer.h"
#include "SidebarFavorite.h"
#include "SidebarLocation.h"
#include "SidebarSections.h"
#include "VolumeList.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QMimeData;
class QDropEvent;
class QTimer;
class QJsonObject;
class QTreeWidget;
class QTreeWidgetItem;

namespace Pallesk {

class SidebarOutlineView;

// The window's sidebar: Favorites, Servers, Locations, Docker and Tags, each row choosing a place that the
// owner opens in the active pane. Every reload rebuilds all sections from the favourites and saved-server
// stores, the connections the owner reports, the mounted volumes, the Docker probe and the favourite tags;
// the disk is asked off the main thread, and a reload superseded by a later one is dropped. Sections are
// expanded after each reload. A reload that lands while a mouse button is down changes the rows once it is
// up: the click that activates the application (which reloads) must still open the row it was pressed on. A
// click opens a row (arrow keys only move); right-clicks give a row's menu; ejectable rows carry an eject (or
// disconnect) button; the Favorites section takes drops of favourites, server folders and local folders. Main
// thread only.
class SidebarViewController : public QWidget {
    Q_OBJECT
public:
    static inline const QString favoriteType = QStringLiteral("com.wexfold.Pallesk.sidebar-favorite");

    struct Services {
        SidebarSections::VolumeLister listVolumes = [] { return VolumeList::current(); };
    };

    explicit SidebarViewController(QWidget* parent = nullptr);
    SidebarViewController(Services services, QWidget* parent);
    ~SidebarViewController() override;

    std::function<void(const QString& folderPath)> onSelectLocation;
    std::function<void(const SavedServer& server)> onSelectServer;
    std::function<void(const SavedServer& server, const QString& path)> onSelectServerFolder;
    std::function<void(const FileTag& tag)> onSelectTag;
    std::function<void(const QString& path)> onSelectDocker;
    std::function<void(const SavedServer& server)> onDisconnectServer;

    // The provider identities of the servers a pane of the window shows; set by the owner.
    QSet<QString> connectedServerProviderIDs;

    // Rebuilds every section; the outline changes once the disk's facts are back (sectionsReloaded).
    void reloadSections();
    // A reload is gathering the disk's facts (its sections are not in yet, shown or waiting for a button).
    [[nodiscard]] bool isReloading() const { return m_isReloading; }
    [[nodiscard]] const QList<SidebarSection>& sections() const { return m_sections; }

    // The Docker engine probe, run when the sidebar is made and each time the application becomes active;
    // the Docker section shows while it finds an engine. Until Docker support is present the probe is a
    // locator that finds none.
    using DockerEngineLocator = std::function<bool()>;
    static void setDockerEngineLocator(DockerEngineLocator locator);
    void refreshDockerState();
    [[nodiscard]] bool isDockerRunning() const { return m_isDockerRunning; }

    [[nodiscard]] QTreeWidget* outlineView() const;
    // The context menu as last filled (empty for headers other than Favorites, Docker and tag rows).
    [[nodiscard]] QMenu* contextMenu() const { return m_menu; }
    // Empties the context menu and fills it for the item (none: it stays empty).
    void menuNeedsUpdate(QTreeWidgetItem* item);

    // The section and row an outline item stands for; null for other items.
    [[nodiscard]] const SidebarSection* sectionOf(const QTreeWidgetItem* item) const;
    [[nodiscard]] const SidebarLocation* locationOf(const QTreeWidgetItem* item) const;
    [[nodiscard]] QTreeWidgetItem* itemFor(const QString& sectionTitle, int row = -1) const;

    // Drag and drop. The favourites a drag holds: its favourite, else its server folders of saved servers,
    // else its local folders (files skipped), in order; empty: the drag is refused.
    [[nodiscard]] QList<SidebarFavorite> favoritesFromMimeData(const QMimeData* data) const;
    // The data of a dragged Favorites row; null for any other item.
    [[nodiscard]] QMimeData* dragData(const QTreeWidgetItem* item) const;

Q_SIGNALS:
    // The outline shows the sections of the latest reload.
    void sectionsReloaded();

private:
    void applySections(QList<SidebarSection> sections);
    void applyPendingSections();
    void rebuildOutline(QList<SidebarSection> sections);
    [[nodiscard]] QIcon rowIcon(const SidebarIcon& icon);
    [[nodiscard]] QIcon serverImage(const SavedServer& server);
    void locationClicked(QTreeWidgetItem* item);
    void ejectOrDisconnect(const SidebarLocation& location);
    void showContextMenu(const QPoint& position);
    void confirmRemoveServer(const SavedServer& server);
    [[nodiscard]] std::optional<SidebarFavorite> serverFolderFavorite(const QJsonObject& object) const;
    // Drops: the position among the Favorites rows a drop at the point goes to (row count: the end).
    [[nodiscard]] std::optional<int> dropIndex(const QPoint& position) const;
    [[nodiscard]] std::optional<qsizetype> storeIndex(int childIndex) const;
    [[nodiscard]] std::optional<int> validateFavoritesDrop(QDropEvent* event) const;
    bool acceptFavoritesDrop(QDropEvent* event);
    [[nodiscard]] int favoritesSectionIndex() const;

    Services m_services;
    SidebarOutlineView* m_outline;
    QMenu* m_menu;
    QList<SidebarSection> m_sections;
    // A reload's sections waiting for the mouse button to come up, and the check for a button that comes up
    // elsewhere (a drag that ended outside, a window that took the release).
    std::optional<QList<SidebarSection>> m_pendingSections;
    QTimer* m_pendingSectionsCheck;
    quint64 m_generation = 0;
    JobHandle m_reload;
    bool m_isReloading = false;
    bool m_isDockerRunning = false;
    quint64 m_dockerProbe = 0;
    // Drawn pictures by what they show (symbols in the accent colour, server pictures by kind and icon).
    QHash<QString, QIcon> m_icons;
};

} // namespace Pallesk
