#pragma once

#include "QuickOpenItem.h"
#include "QuickOpenPaletteView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace Pallesk {

class PaneViewController;
class SidebarFavorite;

// The pane's side of quick open: gathers what the palette offers (the Go menu's places, the sidebar's
// favourites, the recent folders, the workspaces, the saved servers and every enabled command of the
// window's menu bar), shows the palette over the file list, runs the chosen item and goes to a typed path.
// The palette opens at once: the recent folders are tested for existence on a worker, and their items
// (with the visit bonus of every folder item) fill in when that returns. A folder offered by several
// sources shows once, the first of Go menu, favourite, recent folder. While the palette is open, the
// menus' commands are gathered again whenever CommandRouter says their states changed. Main thread only.
class PaneQuickOpen : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumBonus = 1500;

    explicit PaneQuickOpen(PaneViewController& pane);
    ~PaneQuickOpen() override;

    [[nodiscard]] QuickOpenPaletteView* palette() const { return m_palette; }
    // Shows the palette, or refocuses the open one (with text: the field takes it).
    void present(const std::optional<QString>& text);
    void dismiss();
    // Closes the palette and shows the folder, selecting the path when one is given.
    void goToPath(const QString& folder, const std::optional<QString>& pathToSelect);

    // The folder item of a local path, titled with the folder's display name unless a title is given.
    [[nodiscard]] QuickOpenItem folderItem(const QString& path, const std::optional<QString>& title = {});
    // The shown title of a menu item: its text without the mnemonic marks.
    [[nodiscard]] static QString menuTitle(const QString& text);

private:
    struct Gathered {
        QList<QuickOpenItem> menuFolders;
        QList<QuickOpenItem> favorites;
        QList<QuickOpenItem> workspaces;
        QList<QuickOpenItem> servers;
        QList<QuickOpenItem> commands;
    };

    // The enabled items of the window's menu bar, validated from start.
    void gatherMenus(QWidget* start, Gathered& gathered);
    // The menus' items gathered again for the open palette, the other sources kept.
    void gatherCommandsAgain(QWidget* start);
    void walkMenu(QMenu* menu, const QStringList& titlePath, QWidget* start, Gathered& gathered);
    void addMenuItem(QAction* action, const QStringList& titlePath, QWidget* start, Gathered& gathered);
    [[nodiscard]] std::optional<QuickOpenItem> favoriteItem(const SidebarFavorite& favorite);
    [[nodiscard]] QList<QuickOpenItem> workspaceItems();
    [[nodiscard]] QList<QuickOpenItem> serverItems();
    // The items in their order, with the recent folders (path and score) merged in.
    [[nodiscard]] QList<QuickOpenItem> assemble(const QList<std::pair<QString, qint64>>& rankedFolders);
    void checkRecentFolders();

    PaneViewController& m_pane;
    QPointer<QuickOpenPaletteView> m_palette;
    // The file view the open palette's commands are validated from.
    QPointer<QWidget> m_start;
    Gathered m_gathered;
    // What the recent-folder check gave the open palette.
    QList<QuickOpenItem> m_recentFolders;
    QList<std::pair<QString, qint64>> m_rankedFolders;
    quint64 m_generation = 0;
};

} // namespace Pallesk
