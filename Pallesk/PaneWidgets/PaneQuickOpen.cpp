/*
 * Collects everything quick open can offer, opens the palette with it and carries out what the
 * user picks. present gathers menus, favourites, workspaces and servers into m_gathered, and
 * assemble turns them into one list without repeated folders. checkRecentFolders then tests the
 * visited folders on a worker and hands the palette a fuller list, while gatherCommandsAgain
 * refreshes just the menu part. Both updates rebuild the list from the stored parts, so neither
 * loses what the other found. m_generation separates the palette now open from earlier ones, so a
 * late worker result is dropped.
 */
#include "PaneQuickOpen.h"

#include "CommandRouter.h"
#include "FileTableView.h"
#include "FileTypeResolver.h"
#include "FolderVisit.h"
#include "Jobs.h"
#include "KeyboardShortcut.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneViewController.h"
#include "ProviderPath.h"
#include "QuickOpenPaletteView.h"
#include "QuickOpenSources.h"
#include "RecentFolderStore.h"
#include "SavedServerStore.h"
#include "ServerIcon.h"
#include "SharedFolderIndex.h"
#include "SidebarFavoriteStore.h"
#include "StandardLocation.h"
#include "SymbolIcons.h"

#include "FolderIndex.h"

#include <QDir>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QWidgetAction>

namespace Pallesk {

namespace {

const QString detailSeparator = QStringLiteral(" › ");

// The item's own shortcut (the user's, or the default), not the desktop's extra keys after it.
std::optional<QString> shortcutText(const QAction* action)
{
    const auto shortcut = KeyboardShortcut::of(action);
    if (!shortcut)
        return std::nullopt;
    return shortcut->displayString();
}

QMenuBar* menuBarOf(QWidget* window)
{
    // menuWidget reports what is there, and the cast gives null for some other widget.
    // QMainWindow::menuBar would create an empty bar when there is none.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return qobject_cast<QMenuBar*>(main->menuWidget());
    return window ? window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// The connection lasts as long as this object; gatherCommandsAgain returns at once while no
// palette is open.
PaneQuickOpen::PaneQuickOpen(PaneViewController& pane) : m_pane(pane)
{
    // A command that becomes available while the palette is open (a background read landed) is offered.
    connect(&CommandRouter::shared(), &CommandRouter::commandStatesChanged, this,
            [this] { gatherCommandsAgain(m_start); });
}

PaneQuickOpen::~PaneQuickOpen()
{
    // m_palette is a QPointer, so it is null here if the palette was destroyed first.
    if (m_palette)
        m_palette->stopWork();
}

// A single ampersand marks a mnemonic and is dropped, a double one stands for a real ampersand,
// and a tab starts the shortcut text, which is cut off. "&Save && Close\tCtrl+S" becomes "Save &
// Close".
QString PaneQuickOpen::menuTitle(const QString& text)
{
    QString title;
    title.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text.at(index) == u'&') {
            if (index + 1 < text.size() && text.at(index + 1) == u'&') {
                title.append(u'&');
                ++index;
            }
            continue;
        }
        if (text.at(index) == u'\t')
            break;
        title.append(text.at(index));
    }
    return title;
}

void PaneQuickOpen::present(const std::optional<QString>& text)
{
    if (m_palette) {
        if (text)
            m_palette->setText(*text);
        else
            m_palette->beginEditing();
        return;
    }
    // The two palettes are not shown together, so quick select goes first.
    m_pane.dismissQuickSelect();
    // The file view is noted before the palette takes the focus; commands are validated and
    // performed from it.
    QWidget* start = m_pane.currentFileView();
    m_gathered = {};
    m_recentFolders.clear();
    m_rankedFolders.clear();
    gatherMenus(start, m_gathered);
    const auto& store = SidebarFavoriteStore::shared();
    // The defaults stand in only when no custom list exists. A custom list that is empty stays
    // empty.
    const auto favorites = store.customFavorites().value_or(store.defaultFavorites());
    for (const auto& favorite : favorites) {
        if (auto item = favoriteItem(favorite))
            m_gathered.favorites.append(*item);
    }
    m_gathered.workspaces = workspaceItems();
    m_gathered.servers = serverItems();

    QuickOpenPaletteView::Inputs inputs;
    // No folder is ranked yet, so this first list has no recent folders and no visit bonuses.
    inputs.items = assemble({});
    const QPointer<PaneViewController> pane(&m_pane);
    inputs.makeFolderItem = [this, pane](const QString& path) {
        return pane ? folderItem(path) : QuickOpenItem{};
    };
    // Without a provider in the inputs, the palette has nothing to look up typed paths with.
    if (m_pane.canGoToFolder())
        inputs.pathProvider = m_pane.provider();
    inputs.currentPath = m_pane.history().currentPath;
    if (FolderIndex* index = SharedFolderIndex::get())
        inputs.folderIndex = index->contents();
    auto* palette = new QuickOpenPaletteView(std::move(inputs));
    // The palette is closed before the item runs, so that the focus handed back to the file view
    // is not taken from whatever the item opens.
    palette->onPerform = [pane](const QuickOpenItem& item) {
        if (pane)
            pane->dismissQuickOpen();
        if (item.perform)
            item.perform();
    };
    palette->onGoToPath = [pane](const QString& folder, const std::optional<QString>& select) {
        if (pane)
            pane->quickOpen().goToPath(folder, select);
    };
    palette->onClose = [pane] {
        if (pane)
            pane->dismissQuickOpen();
    };
    m_palette = palette;
    m_start = start;
    m_pane.placePalette(palette);
    if (text)
        palette->setText(*text);
    else
        palette->beginEditing();
    checkRecentFolders();
}

void PaneQuickOpen::dismiss()
{
    if (!m_palette)
        return;
    QPointer<QuickOpenPaletteView> palette = m_palette;
    // Cleared before the steps below, so a nested call to dismiss finds nothing to do.
    m_palette = nullptr;
    // Makes a folder check still under way out of date, even if a new palette is open when it
    // returns.
    ++m_generation;
    palette->stopWork();
    palette->hide();
    // Deletion waits for the event loop, because dismiss can be reached from one of the palette's
    // own callbacks, which must still exist when it returns.
    palette->deleteLater();
    palette->setParent(nullptr);
    m_pane.focusCurrentFileView();
}

void PaneQuickOpen::goToPath(const QString& folder, const std::optional<QString>& pathToSelect)
{
    dismiss();
    // Set before navigate, so the selection is already waiting when the folder's reload finishes.
    if (pathToSelect)
        m_pane.setPathsToSelectAfterReload(QSet<QString>{*pathToSelect});
    m_pane.navigate(folder, NavigationIntent::visit());
    m_pane.focusCurrentFileView();
}

void PaneQuickOpen::gatherMenus(QWidget* start, Gathered& gathered)
{
    QMenuBar* bar = menuBarOf(m_pane.view()->window());
    if (!bar)
        return;
    for (QAction* top : bar->actions()) {
        if (top->menu() && top->isVisible())
            walkMenu(top->menu(),
                     {menuTitle(top->menu()->title().isEmpty() ? top->text() : top->menu()->title())}, start,
                     gathered);
    }
}

// Replaces the two menu lists in m_gathered and leaves favourites, workspaces and servers as they
// were when the palette opened. The lists of the last folder check are passed along again, as
// setSources would otherwise lose the recent folders; they are empty until that check returns.
// Without the starting view there is nothing to validate from, so the old commands stay.
void PaneQuickOpen::gatherCommandsAgain(QWidget* start)
{
    if (!m_palette || !start)
        return;
    Gathered menus;
    gatherMenus(start, menus);
    m_gathered.menuFolders = menus.menuFolders;
    m_gathered.commands = menus.commands;
    m_palette->setSources(m_recentFolders, assemble(m_rankedFolders));
}

// Goes through the submenus depth first. titlePath grows by one title per level and becomes the
// detail of each command, such as "View › Sort By". A skipped menu is left before the signal
// below, so it is not made to fill itself.
void PaneQuickOpen::walkMenu(QMenu* menu, const QStringList& titlePath, QWidget* start, Gathered& gathered)
{
    if (!menu || QuickOpenSources::skippedMenus().contains(menu))
        return;
    // Menus that fill themselves as they open do so now, and the bound items are validated.
    Q_EMIT menu->aboutToShow();
    // Read after the signal, so that items a menu has just added are included.
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (QMenu* submenu = action->menu()) {
            const QString title = submenu->title().isEmpty() ? action->text() : submenu->title();
            walkMenu(submenu, titlePath + QStringList{menuTitle(title)}, start, gathered);
            continue;
        }
        addMenuItem(action, titlePath, start, gathered);
    }
}

// Turns one menu item into a folder or a command, or leaves it out. Items that hold a widget, the
// command that opens this palette, the excluded commands and disabled items are not offered.
void PaneQuickOpen::addMenuItem(QAction* action, const QStringList& titlePath, QWidget* start,
                                Gathered& gathered)
{
    if (qobject_cast<QWidgetAction*>(action))
        return;
    const QString id = CommandRouter::commandID(action);
    if (id == PaneCommands::showQuickOpen || QuickOpenSources::windowHooks().excludedCommands.contains(id))
        return;
    // Has to come before the enabled test, which would otherwise see the state from the last
    // validation. Items without a command ID are judged by the state they already have.
    if (!id.isEmpty())
        CommandRouter::shared().validateAction(action, CommandItem::Kind::menuItem, start);
    if (!action->isEnabled())
        return;
    const QString title = menuTitle(action->text());
    // A place in the menu carries its path as a string and becomes a folder item, so that assemble
    // can match it by path with favourites and recent folders. The same command without a string
    // stays an ordinary command.
    if (id == PaneCommands::goToLocation && action->data().metaType() == QMetaType::fromType<QString>()) {
        QuickOpenItem item = folderItem(action->data().toString(), title);
        item.shortcut = shortcutText(action);
        gathered.menuFolders.append(item);
        return;
    }
    QuickOpenItem item;
    item.kind = QuickOpenItem::Kind::command;
    item.title = title;
    item.detail = titlePath.join(detailSeparator);
    item.shortcut = shortcutText(action);
    item.image = action->icon().isNull() ? SymbolIcons::icon(QStringLiteral("command")) : action->icon();
    // Weak pointers, because a menu may rebuild its items and the file view may go away while the
    // palette is open. An item whose action is gone does nothing.
    const QPointer<QAction> weakAction(action);
    const QPointer<QWidget> weakStart(start);
    item.perform = [weakAction, weakStart, id] {
        if (!weakAction)
            return;
        // An action unknown to the router is triggered directly. For the others the data and the
        // tag are read when the item is chosen, not when it was gathered.
        if (id.isEmpty()) {
            weakAction->trigger();
            return;
        }
        Command command;
        command.id = id;
        command.representedObject = weakAction->data();
        command.tag = CommandRouter::commandTag(weakAction);
        command.sender = weakAction.data();
        CommandRouter::shared().perform(command, weakStart.data());
    };
    gathered.commands.append(item);
}

QuickOpenItem PaneQuickOpen::folderItem(const QString& path, const std::optional<QString>& title)
{
    QuickOpenItem item;
    item.kind = QuickOpenItem::Kind::folder;
    item.title = title.value_or(StandardLocation::displayName(path));
    if (const auto parent = ProviderPath::parent(path))
        item.detail = QuickOpenItem::tildeAbbreviated(*parent);
    // A record made up from the path alone gives the resolver enough to choose an icon. The true
    // marks the folder as local, even when the pane shows a server.
    FileItem folder;
    folder.path = path;
    folder.name = ProviderPath::lastComponent(path);
    folder.isDirectory = true;
    item.image = QIcon(m_pane.controller().fileTypeResolver().icon(folder, true).pixmap(16, 16));
    item.folderPath = path;
    const QPointer<PaneViewController> pane(&m_pane);
    item.perform = [pane, path] {
        if (!pane)
            return;
        pane->openLocalFolder(path);
        pane->focusCurrentFileView();
    };
    return item;
}

// A favourite on a server gets no folderPath, so it is not merged with a local folder of the same
// path and gets no visit bonus. One whose saved server no longer exists is left out.
std::optional<QuickOpenItem> PaneQuickOpen::favoriteItem(const SidebarFavorite& favorite)
{
    if (favorite.kind() == SidebarFavorite::Kind::folder)
        return folderItem(favorite.path());
    const auto server = SavedServerStore::shared().server(favorite.serverID());
    if (!server)
        return std::nullopt;
    QuickOpenItem item;
    item.kind = QuickOpenItem::Kind::folder;
    const QString last = ProviderPath::lastComponent(favorite.path());
    // The root has no useful name of its own, so it takes the server's. The path "/var/www" is
    // titled "www".
    item.title = last.isEmpty() || favorite.path() == u"/" ? server->displayName() : last;
    item.detail = QStringLiteral("on ") + server->displayName();
    item.image = QIcon(ServerIcon::imageForServer(*server, 13));
    const QPointer<PaneViewController> pane(&m_pane);
    item.perform = [pane, favorite] {
        // The hook is looked up when the item is chosen, so one set after the palette opened still
        // works, and an unset one makes the item do nothing.
        const auto& open = QuickOpenSources::windowHooks().connectToSavedServerFolder;
        if (open)
            open(QVariant::fromValue(favorite), pane ? pane->currentFileView() : nullptr);
    };
    return item;
}

QList<QuickOpenItem> PaneQuickOpen::workspaceItems()
{
    QList<QuickOpenItem> items;
    const auto& hooks = QuickOpenSources::windowHooks();
    if (!hooks.workspaces)
        return items;
    const QPointer<PaneViewController> pane(&m_pane);
    for (const auto& workspace : hooks.workspaces()) {
        QuickOpenItem item;
        item.kind = QuickOpenItem::Kind::workspace;
        item.title = workspace.name;
        item.detail = QStringLiteral("Workspace");
        item.image = SymbolIcons::icon(QStringLiteral("rectangle.split.2x1"));
        // Only the ID is kept, so the hook is given an identity and not a copy of the workspace as
        // it was when gathered.
        const QUuid id = workspace.id;
        item.perform = [pane, id] {
            const auto& open = QuickOpenSources::windowHooks().openWorkspace;
            if (open)
                open(QVariant::fromValue(id), pane ? pane->currentFileView() : nullptr);
        };
        items.append(item);
    }
    return items;
}

QList<QuickOpenItem> PaneQuickOpen::serverItems()
{
    QList<QuickOpenItem> items;
    const QPointer<PaneViewController> pane(&m_pane);
    for (const auto& server : SavedServerStore::shared().servers()) {
        QuickOpenItem item;
        item.kind = QuickOpenItem::Kind::server;
        item.title = server.displayName();
        item.detail = QStringLiteral("Server");
        item.image = QIcon(ServerIcon::imageForServer(server, 13));
        const QUuid id = server.id;
        item.perform = [pane, id] {
            const auto& open = QuickOpenSources::windowHooks().connectToSavedServer;
            if (open)
                open(QVariant::fromValue(id), pane ? pane->currentFileView() : nullptr);
        };
        items.append(item);
    }
    return items;
}

// The order is folders, workspaces, servers, commands. Folders come as menu places, favourites,
// then ranked folders.
QList<QuickOpenItem> PaneQuickOpen::assemble(const QList<std::pair<QString, qint64>>& rankedFolders)
{
    QHash<QString, qint64> bonus;
    // Scores are capped at maximumBonus, so 2000 counts as 1500 and 300 stays 300. A path listed
    // twice keeps its larger score.
    for (const auto& [path, score] : rankedFolders)
        bonus[path] = std::max(bonus.value(path, 0), std::min(score, maximumBonus));
    QList<QuickOpenItem> folders = m_gathered.menuFolders + m_gathered.favorites;
    for (const auto& ranked : rankedFolders)
        folders.append(folderItem(ranked.first));
    QList<QuickOpenItem> items;
    QSet<QString> seen;
    for (auto& item : folders) {
        // The first item for a path wins and keeps its own title and shortcut. The bonus is looked
        // up by path, so a menu place or a favourite that was also visited gets it too. Items
        // without a folderPath pass through untouched.
        if (item.folderPath) {
            if (seen.contains(*item.folderPath))
                continue;
            seen.insert(*item.folderPath);
            item.rankBonus = bonus.value(*item.folderPath, 0);
        }
        items.append(item);
    }
    return items + m_gathered.workspaces + m_gathered.servers + m_gathered.commands;
}

// Takes the visits once and uses the same list for the test and for the ranking, so a change in
// the store meanwhile cannot mix the two. The worker gets a copy of the paths and touches nothing
// of this object.
void PaneQuickOpen::checkRecentFolders()
{
    const QList<FolderVisit> visits = RecentFolderStore::shared().visits();
    QStringList paths;
    for (const auto& visit : visits)
        paths.append(visit.path);
    const quint64 generation = ++m_generation;
    Jobs::run(
        this,
        [paths] {
            QSet<QString> existing;
            for (const auto& path : paths) {
                // Lets a cancelled job stop between two folders.
                checkCancelled();
                if (RecentFolderStore::isExistingFolder(path))
                    existing.insert(path);
            }
            return existing;
        },
        [this, generation, visits](JobResult<QSet<QString>>& result) {
            // The result counts only if no later check or dismiss has moved the generation on, the
            // palette is still there and the job did not fail.
            if (generation != m_generation || !m_palette || !result.hasValue())
                return;
            const QSet<QString>& existing = result.get();
            const QDateTime now = QDateTime::currentDateTimeUtc();
            QList<std::pair<QString, qint64>> ranked;
            QList<QuickOpenItem> recent;
            // On a server the current path may be spelt like a local one but names another folder,
            // so it is dropped only when the pane is local.
            const bool dropsCurrent = m_pane.provider()->isLocal();
            int recentCount = 0;
            for (const auto& visit : visits) {
                if (!existing.contains(visit.path))
                    continue;
                // The age in days, with fractions: a visit 36 hours ago gives 1.5.
                const double age = double(visit.lastVisitDate.msecsTo(now)) / 1000.0 / 86400.0;
                // Every existing folder is ranked, beyond the few that go into the recent list, so
                // older ones can still be found by typing.
                ranked.append({visit.path, visit.count * RecentFolderStore::weight(age)});
                // The first ten existing folders, less the one the pane shows.
                if (recentCount < RecentFolderStore::recentFolderCount) {
                    // Counted before the current folder is left out, so that folder uses up a
                    // place and the list is then one shorter.
                    ++recentCount;
                    if (!(dropsCurrent && visit.path == m_pane.history().currentPath))
                        recent.append(folderItem(visit.path));
                }
            }
            // Stored as well as shown, because gatherCommandsAgain builds its list from them.
            m_recentFolders = recent;
            m_rankedFolders = ranked;
            m_palette->setSources(recent, assemble(ranked));
        });
}

} // namespace Pallesk
