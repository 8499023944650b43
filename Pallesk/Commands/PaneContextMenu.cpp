/*
 * Builds a pane's context menu in two stages: first a flat list of entries, then the Qt actions
 * made from it. A right-click adjusts the selection, which then decides between the folder and the
 * item entries unless a command set gives a replacing list. Place holders in the list are
 * exchanged for the sets' entries before the menu is filled. One QMenu is kept between openings,
 * moved to the view it opens on, and cleared and filled anew each time.
 */
#include "PaneContextMenu.h"

#include "CommandRouter.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "PaneFileCommands.h"
#include "PlatformWords.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <QWidgetAction>

namespace Pallesk {

namespace C = PaneCommands;

ContextMenuEntry ContextMenuEntry::command(const QString& title, const QString& id, QVariant represented)
{
    return {Kind::command, title, id, std::move(represented), {}, {}};
}

// The maker is only stored here and runs in fill, so composing a list of entries creates no menus.
ContextMenuEntry ContextMenuEntry::submenu(const QString& title, std::function<QMenu*()> make)
{
    return {Kind::submenu, title, {}, {}, std::move(make), {}};
}

ContextMenuEntry ContextMenuEntry::separator()
{
    return {Kind::separator, {}, {}, {}, {}, {}};
}

ContextMenuEntry ContextMenuEntry::widget(std::function<QWidget*()> make)
{
    return {Kind::widget, {}, {}, {}, {}, std::move(make)};
}

ContextMenuEntry ContextMenuEntry::groupPlace(const QString& group)
{
    ContextMenuEntry entry;
    entry.kind = Kind::group;
    entry.group = group;
    return entry;
}

ContextMenuEntry ContextMenuEntry::inGroup(const QString& name, int position) const
{
    // Works on a copy; the entry it is called on keeps its own group and order.
    ContextMenuEntry entry = *this;
    entry.group = name;
    entry.order = position;
    return entry;
}

PaneContextMenu::PaneContextMenu(PaneCommandHost& host, Services services, QObject* parent)
    : QObject(parent), m_host(host), m_services(std::move(services))
{
    makeMenu();
}

void PaneContextMenu::makeMenu()
{
    // Made without a parent. Once rebuild has put it under a view, that view deletes it with
    // itself, and the QPointer turns null.
    m_menu = new QMenu;
    CommandRouter::shared().attachMenu(m_menu);
}

PaneContextMenu::~PaneContextMenu()
{
    // Null when the view holding the menu was destroyed first; deleting null does nothing.
    delete m_menu;
}

void PaneContextMenu::install(QAbstractItemView* view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& position) {
        // For a scroll area the signal's position is in viewport coordinates, as indexAt expects,
        // so the mapping to the screen goes through the viewport too.
        const auto index = view->indexAt(position);
        popup(view, index.isValid() ? index.row() : -1, view->viewport()->mapToGlobal(position));
    });
}

// With 5 items, a click on row 5 or -1 clears the selection. With rows 1 and 2 selected, a click
// on 2 keeps both, and a click on 3 leaves only 3 selected.
void PaneContextMenu::selectClickedRow(int row)
{
    // An arriving row after the items is no file yet: a click on it is one beside the rows.
    if (row < 0 || row >= m_host.items().size())
        m_host.selectRows({});
    else if (!m_host.selectedRows().contains(row))
        m_host.selectRows({row});
}

QList<ContextMenuEntry> PaneContextMenu::entries() const
{
    return m_host.selectedRows().isEmpty() ? folderMenuEntries() : itemMenuEntries();
}

QList<ContextMenuEntry> PaneContextMenu::folderMenuEntries() const
{
    // The replacing list comes with its places already filled, so it is returned without a second
    // pass through placed.
    if (auto replacing = replacingEntries())
        return *replacing;
    return placed(ownFolderMenuEntries());
}

QList<ContextMenuEntry> PaneContextMenu::itemMenuEntries() const
{
    if (auto replacing = replacingEntries())
        return *replacing;
    return placed(ownItemMenuEntries());
}

std::optional<QList<ContextMenuEntry>> PaneContextMenu::replacingEntries() const
{
    const auto replacing = m_services.replacingEntries ? m_services.replacingEntries() : std::nullopt;
    if (!replacing)
        return std::nullopt;
    // The copy entries go in before placed runs, because they hold places of their own (copyWeb
    // and copyChecksum) that it must still fill.
    QList<ContextMenuEntry> entries;
    for (const auto& entry : *replacing) {
        if (entry.kind == ContextMenuEntry::Kind::group && entry.group == ContextMenuGroups::copySection)
            entries << copyMenuEntries();
        else
            entries << entry;
    }
    return placed(entries, false);
}

QList<ContextMenuEntry> PaneContextMenu::placed(const QList<ContextMenuEntry>& menuEntries,
                                                bool atTheEnd) const
{
    auto fromSets = m_services.registeredEntries ? m_services.registeredEntries() : QList<ContextMenuEntry>{};
    // One sort serves all groups, since each place below picks out only its own entries. It is
    // stable: orders 20, 10, 10 become 10, 10, 20, with the two tens still in the sequence the
    // service gave them.
    std::stable_sort(fromSets.begin(), fromSets.end(),
                     [](const ContextMenuEntry& a, const ContextMenuEntry& b) { return a.order < b.order; });
    QList<ContextMenuEntry> result;
    for (const auto& entry : menuEntries) {
        if (entry.kind != ContextMenuEntry::Kind::group) {
            result << entry;
            continue;
        }
        // A place without matching entries simply vanishes. An entry whose group has no place in
        // this list is shown nowhere, such as one of itemTags in the folder menu.
        for (const auto& candidate : std::as_const(fromSets)) {
            if (candidate.group == entry.group)
                result << candidate;
        }
    }
    QList<ContextMenuEntry> ungrouped;
    for (const auto& candidate : std::as_const(fromSets)) {
        if (atTheEnd && candidate.group.isEmpty())
            ungrouped << candidate;
    }
    // The separator is added only when entries follow it, so the menu does not end in a bare line.
    if (!ungrouped.isEmpty())
        result << ContextMenuEntry::separator() << ungrouped;
    return result;
}

QList<ContextMenuEntry> PaneContextMenu::ownFolderMenuEntries() const
{
    using E = ContextMenuEntry;
    QList<E> entries;
    entries << E::command(QStringLiteral("New Folder"), C::newFolder)
            << E::command(QStringLiteral("New File"), C::newFile)
            << E::groupPlace(ContextMenuGroups::folderNew) << E::separator()
            << E::command(QStringLiteral("Paste"), C::paste)
            << E::command(QStringLiteral("Move Items Here"), C::moveItemsHere);
    entries << E::groupPlace(ContextMenuGroups::folderServer) << E::groupPlace(ContextMenuGroups::git);
    entries << E::separator() << E::command(QStringLiteral("Get Info"), C::getInfo) << copyMenuEntries()
            << E::separator()
            << E::command(QStringLiteral("Duplicate Tab in Other Pane"), C::duplicateInOtherPane)
            << E::command(QStringLiteral("Show Hidden Files"), C::toggleHiddenFiles)
            << E::command(QStringLiteral("Refresh"), C::reload);
    return entries;
}

QList<ContextMenuEntry> PaneContextMenu::ownItemMenuEntries() const
{
    using E = ContextMenuEntry;
    const auto selection = m_host.selectedItems();
    const auto provider = m_host.provider();
    const bool local = provider->isLocal();
    const auto count = selection.size();
    QList<E> entries;
    entries << E::command(QStringLiteral("Open"), C::openSelection);
    // The count is tested first because first() needs a list that is not empty.
    if (count == 1 && selection.first().isFolder())
        entries << E::command(QStringLiteral("Open in New Tab"), C::openInNewTab);
    entries << E::groupPlace(ContextMenuGroups::itemOpen);
    entries << E::separator() << E::command(QStringLiteral("Get Info"), C::getInfo);
    // Plain Rename is for a single item; with several selected, entries for them can come from the
    // itemRename place below.
    if (count == 1)
        entries << E::command(QStringLiteral("Rename"), C::renameSelection);
    entries << E::groupPlace(ContextMenuGroups::itemRename);
    entries << E::command(QStringLiteral("Duplicate"), C::duplicate);
    if (local) {
        entries << E::command(QStringLiteral("Make Alias"), C::makeAlias)
                << E::command(QStringLiteral("Make Symbolic Link"), C::makeSymbolicLink);
    }
    entries << E::groupPlace(ContextMenuGroups::itemCompress);
    entries << E::groupPlace(ContextMenuGroups::itemArchive);
    entries << E::command(QStringLiteral("Copy to Other Pane"), C::copyToOtherPane)
            << E::command(QStringLiteral("Move to Other Pane"), C::moveToOtherPane);
    entries << E::groupPlace(ContextMenuGroups::itemTransfer);
    entries << E::separator() << E::command(QStringLiteral("Copy"), C::copy);
    // Being local is not enough: a local provider may still list managed objects, which get no
    // Share entry.
    if (local && !provider->listsManagedObjects())
        entries << E::command(QStringLiteral("Share…"), C::shareSelection);
    entries << copyMenuEntries();
    entries << E::groupPlace(ContextMenuGroups::itemCloud) << E::groupPlace(ContextMenuGroups::git);
    entries << E::groupPlace(ContextMenuGroups::itemTags);
    // Both titles send the same command; only the wording depends on whether the provider has a
    // trash.
    entries << E::separator()
            << E::command(provider->supportsTrash() ? QStringLiteral("Move to Trash")
                                                    : QStringLiteral("Delete…"),
                          C::moveToTrash);
    return entries;
}

QList<ContextMenuEntry> PaneContextMenu::copyMenuEntries() const
{
    using E = ContextMenuEntry;
    const auto provider = m_host.provider();
    const bool local = provider->isLocal();
    const auto selection = m_host.selectedItems();
    QList<E> entries;
    entries << E::command(provider->listsManagedObjects() ? QStringLiteral("Copy Name")
                                                          : QStringLiteral("Copy Path"),
                          C::copyPath);
    if (!local) {
        // With nothing selected, the shown folder stands in, so the folder menu can offer its URL.
        auto paths = m_host.selectedItemPaths();
        if (paths.isEmpty())
            paths.append(m_host.currentPath());
        // One path with a URL is enough: of three selected items, two may have none and the entry
        // still appears.
        const bool hasURL = std::any_of(paths.begin(), paths.end(),
                                        [&](const QString& path) { return provider->url(path).has_value(); });
        if (hasURL)
            entries << E::command(QStringLiteral("Copy URL"), C::copyURL);
    }
    entries << E::groupPlace(ContextMenuGroups::copyWeb);
    entries << E::groupPlace(ContextMenuGroups::copyChecksum);
    if (local)
        entries << E::command(PlatformWords::showInFileManager(), C::showInFinder);
    // The terminal entry needs either no selection or exactly one folder; a file or two folders
    // leave it out.
    const bool onePlainFolder = selection.size() == 1 && selection.first().isFolder();
    if (PaneFileCommands::canOpenInTerminal(*provider) && (selection.isEmpty() || onePlainFolder))
        entries << E::command(QStringLiteral("Open in Terminal"), C::openInTerminal);
    return entries;
}

void PaneContextMenu::fill(QMenu* menu, const QList<ContextMenuEntry>& entries) const
{
    auto& router = CommandRouter::shared();
    for (const auto& entry : entries) {
        switch (entry.kind) {
        case ContextMenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case ContextMenuEntry::Kind::command:
            router.bind(menu->addAction(entry.title), entry.commandID, entry.representedObject);
            break;
        case ContextMenuEntry::Kind::submenu: {
            // A missing maker, or one that returns null, still gives a titled but empty submenu.
            QMenu* submenu = entry.makeSubmenu ? entry.makeSubmenu() : nullptr;
            if (!submenu)
                submenu = new QMenu;
            submenu->setTitle(entry.title);
            // addMenu takes no ownership, so the parent set here is what frees the submenu. The
            // flags are passed along because setParent without them would reset them and the
            // submenu would stop being a popup window.
            submenu->setParent(menu, submenu->windowFlags());
            router.attachMenu(submenu);
            menu->addMenu(submenu);
            break;
        }
        // Places are dropped by placed; one that still arrives here adds nothing.
        case ContextMenuEntry::Kind::group:
            break;
        case ContextMenuEntry::Kind::widget: {
            // A separator and the row, or nothing where the row has nothing to offer.
            QWidget* row = entry.makeWidget ? entry.makeWidget() : nullptr;
            if (!row)
                break;
            menu->addSeparator();
            auto* action = new QWidgetAction(menu);
            // The action owns the row and the menu owns the action, so clearing the menu frees
            // both.
            action->setDefaultWidget(row);
            menu->addAction(action);
            break;
        }
        }
    }
}

void PaneContextMenu::rebuild(QAbstractItemView* view, int row)
{
    if (view && view->window()->isVisible())
        view->setFocus(Qt::PopupFocusReason);
    // Has to run before entries() below, which chooses the folder or item menu by the selection.
    selectClickedRow(row);
    // The menu is a child of the view it opens on, so that the command chain from inside it reaches this
    // pane: keyboard use moves the focus into the menu, and items are validated and sent from the focus. A
    // menu that went with its view is made again.
    if (!m_menu)
        makeMenu();
    // Passing the window flags keeps the menu a popup; without them it would become an ordinary
    // widget inside the view.
    if (view && m_menu->parentWidget() != view)
        m_menu->setParent(view, m_menu->windowFlags());
    // Submenus are children of the menu and outlive clear(), so they would pile up with each
    // opening. They are collected first, while the actions still lead to them, and deleteLater
    // waits for the event loop in case one is still handling an event.
    for (auto* action : m_menu->actions()) {
        if (auto* submenu = action->menu())
            submenu->deleteLater();
    }
    m_menu->clear();
    fill(m_menu, entries());
}

void PaneContextMenu::popup(QAbstractItemView* view, int row, const QPoint& globalPosition)
{
    rebuild(view, row);
    // Returns at once, unlike exec: the menu is still open when this method ends, and a chosen
    // entry is handled later through its action.
    m_menu->popup(globalPosition);
}

} // namespace Pallesk
