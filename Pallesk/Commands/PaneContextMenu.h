#pragma once

#include "FileItem.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QAbstractItemView;

class QPoint;

namespace Pallesk {

class PaneCommandHost;

// Where a command set's entries go in the pane's context menu: each named group is a place in the menus
// that holds it (absent from the others); an entry of no group goes at the end, after a separator. Within a
// group entries stand in their order.
namespace ContextMenuGroups {
// The folder menu, after New Folder and New File (New from Template).
inline const QString folderNew = QStringLiteral("folder.new");
// The item menu, after Open and Open in New Tab (Open With, an audio CD track list's Import).
inline const QString itemOpen = QStringLiteral("item.open");
// The folder menu, after Paste and Move Items Here (Upload…, Request Files…, Restore Deleted Files…).
inline const QString folderServer = QStringLiteral("folder.server");
// The item menu, after Rename (Rename k Items… with several selected, Change Case).
inline const QString itemRename = QStringLiteral("item.rename");
// The item menu, after Duplicate and the links (Compress, Compress As).
inline const QString itemCompress = QStringLiteral("item.compress");
// The item menu, after Copy and Move to Other Pane (Download To…).
inline const QString itemTransfer = QStringLiteral("item.transfer");
// The copy entries of every menu, after Copy URL (Copy Web URL, Copy Download Link, Open in Browser).
inline const QString copyWeb = QStringLiteral("copy.web");
// The copy entries, after those of copyWeb (Copy Checksum).
inline const QString copyChecksum = QStringLiteral("copy.checksum");
// The item menu, after the copy entries (Download Now and Remove Download of cloud files).
inline const QString itemCloud = QStringLiteral("item.cloud");
// The item menu, after itemCompress (Extract Here, Extract to Other Pane).
inline const QString itemArchive = QStringLiteral("item.archive");
// The item menu after itemCloud, and the folder menu after folderServer (a separator and a Git submenu).
inline const QString git = QStringLiteral("git");
// The item menu, after git, before the Trash entry (the tag row).
inline const QString itemTags = QStringLiteral("item.tags");
// Not a set's group: in a menu that a set gives in place of the pane's own, the place of the copy entries
// every menu shares (Copy Path, Copy URL, the copyWeb and copyChecksum places, Show in Files, Open in
// Terminal).
inline const QString copySection = QStringLiteral("copy.section");
} // namespace ContextMenuGroups

// One entry of a context menu: a command (its title, id and represented object), a submenu, a separator, or
// a row of controls (the tag row); a place holder marks where a group's entries go.
struct ContextMenuEntry {
    enum class Kind { command, submenu, separator, widget, group };

    Kind kind = Kind::command;
    QString title;
    QString commandID;
    QVariant representedObject;
    // Builds the submenu (owned by the caller); may be empty.
    std::function<QMenu*()> makeSubmenu;
    // Builds the row of a widget entry, shown after a separator and owned by the menu; null shows neither.
    std::function<QWidget*()> makeWidget;
    // A command set's entry: its group (see ContextMenuGroups; empty for the end) and its order in it.
    QString group;
    int order = 0;

    [[nodiscard]] static ContextMenuEntry command(const QString& title, const QString& id,
                                                  QVariant represented = {});
    [[nodiscard]] static ContextMenuEntry submenu(const QString& title, std::function<QMenu*()> make);
    [[nodiscard]] static ContextMenuEntry separator();
    [[nodiscard]] static ContextMenuEntry widget(std::function<QWidget*()> make);
    // The place of a group in a menu.
    [[nodiscard]] static ContextMenuEntry groupPlace(const QString& group);
    // This entry in a group, at order.
    [[nodiscard]] ContextMenuEntry inGroup(const QString& name, int position) const;
};

// The one context menu of a pane, shared by its file views and rebuilt each time it opens: on items it acts
// on them, on the empty area on the shown folder. The command sets serving the pane add their entries at
// their groups' places, and one of them may give the whole menu instead (a provider of its own whose items
// are no files, the folders of an audio CD); such a menu holds the copy entries at its copySection place and
// the sets' entries at the other places it names. Every entry sends its command through the command chain, so
// the pane's validation enables, titles and checks it as in the main menu. Main thread only.
class PaneContextMenu : public QObject {
    Q_OBJECT
public:
    // What the menu asks of the pane's bridge; an absent function offers nothing.
    struct Services {
        // The entries of the command sets serving the pane, placed by their groups.
        std::function<QList<ContextMenuEntry>()> registeredEntries;
        // The menu that a set serving the pane gives in place of the pane's own; none keeps the pane's.
        std::function<std::optional<QList<ContextMenuEntry>>()> replacingEntries;
    };

    explicit PaneContextMenu(PaneCommandHost& host, Services services = {}, QObject* parent = nullptr);
    ~PaneContextMenu() override;

    [[nodiscard]] QMenu* menu() const { return m_menu; }
    // Makes the menu the view's context menu.
    void install(QAbstractItemView* view);

    // The right-click rule: a click beside the rows selects nothing, a click on a selected row keeps the
    // selection, a click on another row selects that row alone.
    void selectClickedRow(int row);
    // The entries for the present selection (empty: the folder menu), the command sets' entries in place.
    [[nodiscard]] QList<ContextMenuEntry> entries() const;
    [[nodiscard]] QList<ContextMenuEntry> folderMenuEntries() const;
    [[nodiscard]] QList<ContextMenuEntry> itemMenuEntries() const;
    [[nodiscard]] QList<ContextMenuEntry> copyMenuEntries() const;
    // Rebuilds the menu for a right-click on row (negative: beside the rows) of view.
    void rebuild(QAbstractItemView* view, int row);
    // Rebuilds and opens the menu at the global position.
    void popup(QAbstractItemView* view, int row, const QPoint& globalPosition);

private:
    // The menus' own entries, with the places of the sets' groups.
    [[nodiscard]] QList<ContextMenuEntry> ownFolderMenuEntries() const;
    [[nodiscard]] QList<ContextMenuEntry> ownItemMenuEntries() const;
    // The menu a set gives in place of the pane's own, its places filled; none keeps the pane's.
    [[nodiscard]] std::optional<QList<ContextMenuEntry>> replacingEntries() const;
    // Puts the sets' entries at their groups' places and drops the places; the entries of no group go at
    // the end of the pane's own menus (atTheEnd), and are left out of a menu that replaces them.
    [[nodiscard]] QList<ContextMenuEntry> placed(const QList<ContextMenuEntry>& menuEntries,
                                                 bool atTheEnd = true) const;
    void makeMenu();
    void fill(QMenu* menu, const QList<ContextMenuEntry>& entries) const;

    PaneCommandHost& m_host;
    Services m_services;
    QPointer<QMenu> m_menu;
};

} // namespace Pallesk
