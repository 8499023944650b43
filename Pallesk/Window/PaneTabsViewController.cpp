/*
 * Keeps the panes of one side as tabs and holds the tab bar, the shown content and the selected
 * index in step. Gestures from the tab bar and commands from menus both end in selectTab,
 * insertPane or removePane, which change m_panes and m_selectedIndex, refresh the view and then
 * tell the owner through its callbacks. There is at least one pane at all times: the constructor
 * requires it and removePane refuses to take the last, so selectedPane can be used without a
 * check.
 */
#include "PaneTabsViewController.h"

#include "CommandRouter.h"
#include "FileManagerReveal.h"
#include "FilePasteboard.h"
#include "Jobs.h"
#include "MainThread.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PaneFileCommands.h"
#include "PaneTerminal.h"
#include "PaneTerminalSplitView.h"
#include "PaneViewController.h"
#include "PlatformWords.h"
#include "ServerConnector.h"
#include "Sheets.h"
#include "WindowCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

namespace {

namespace Ids {
using PaneCommands::selectNextTab;
using PaneCommands::selectPreviousTab;
using WindowCommands::closeOtherTabs;
using WindowCommands::closeTab;
using WindowCommands::closeTabsToTheRight;
using WindowCommands::copyFolderPath;
using WindowCommands::copyFolderURL;
using WindowCommands::disconnectTab;
using WindowCommands::duplicateTabInOtherPane;
using WindowCommands::moveTabToOtherPane;
using WindowCommands::newTab;
using WindowCommands::openFolderInTerminal;
using WindowCommands::selectTabByNumber;
using WindowCommands::showFolderInFinder;
using WindowCommands::toggleTerminal;
} // namespace Ids

// The commands of this tab set.
const QStringList& tabCommands()
{
    // Keep this in step with performCommand: an id listed here without a branch there would be
    // claimed and then do nothing. The two other-pane commands are left out because they need both
    // sides; makeTabMenu sends them through the CommandRouter.
    static const QStringList ids{Ids::newTab,
                                 Ids::closeTab,
                                 Ids::selectNextTab,
                                 Ids::selectPreviousTab,
                                 Ids::selectTabByNumber,
                                 Ids::closeOtherTabs,
                                 Ids::closeTabsToTheRight,
                                 Ids::disconnectTab,
                                 Ids::copyFolderPath,
                                 Ids::copyFolderURL,
                                 Ids::showFolderInFinder,
                                 Ids::openFolderInTerminal,
                                 Ids::toggleTerminal};
    return ids;
}

void putOnClipboard(const QString& text)
{
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

PaneTabsViewController::PaneTabsViewController(const QList<PaneViewController*>& panes, qint64 selectedIndex,
                                               QWidget* parent)
    : QWidget(parent), m_panes(panes), m_tabBar(new PaneTabBar(this)), m_contentView(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_contentView))
{
    Q_ASSERT(!m_panes.isEmpty());
    // Brings a saved index into range: with three panes, -1 becomes 0 and 7 becomes 2. An empty
    // list would put the upper bound below the lower one, hence the assertion.
    m_selectedIndex = int(std::clamp<qint64>(selectedIndex, 0, m_panes.size() - 1));
    // The first panes are parented directly rather than through adopt, as onAddPane cannot have
    // been set yet.
    for (auto* pane : std::as_const(m_panes))
        pane->setParent(this);

    // The callbacks hold a guarded pointer, so a call that arrives after this widget is gone does
    // nothing.
    const QPointer<PaneTabsViewController> tabs(this);
    m_tabBar->onSelectTab = [tabs](int index) {
        if (tabs)
            tabs->selectTab(index, true);
    };
    m_tabBar->onCloseTab = [tabs](int index) {
        if (tabs)
            tabs->closeTab(index);
    };
    m_tabBar->makeTabMenu = [tabs](int index) -> std::unique_ptr<QMenu> {
        return tabs ? tabs->makeTabMenu(index) : nullptr;
    };
    m_tabBar->onDisconnectTab = [tabs](int index) {
        // The index is checked here because this callback reaches into m_panes itself instead of
        // going through a method that checks it.
        if (!tabs || index < 0 || index >= tabs->m_panes.size())
            return;
        if (auto& disconnect = tabs->m_panes.at(index)->onDisconnect)
            disconnect();
    };
    m_tabBar->onNewTab = [tabs] {
        if (tabs)
            tabs->openNewTab();
    };

    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_contentView, 1);
    setShowsTabBar(false);
    showSelectedPane();
}

PaneTabsViewController::~PaneTabsViewController()
{
    // Runs before the QWidget destructor deletes the panes as children, so they are torn down
    // while their parent still has all its members.
    for (auto* pane : std::as_const(m_panes))
        pane->tearDown();
}

void PaneTabsViewController::setShowsTabBar(bool shows)
{
    m_showsTabBar = shows;
    m_tabBar->setVisible(shows);
    m_tabBar->setFixedHeight(shows ? tabBarHeight : 0);
}

void PaneTabsViewController::adopt(PaneViewController* pane)
{
    // insertPane has already put the pane into m_panes, so onAddPane sees it as part of the tab
    // set.
    pane->setParent(this);
    if (onAddPane)
        onAddPane(pane);
}

void PaneTabsViewController::showSelectedPane()
{
    auto* pane = selectedPane();
    // Content is swapped only when another pane is to be shown. The outgoing widget is hidden, not
    // deleted, so coming back to its tab finds it as it was left.
    if (m_shownPane != pane) {
        if (m_shownContent) {
            m_contentLayout->removeWidget(m_shownContent);
            m_shownContent->hide();
        }
        // Made on first use: only the panes that are shown build their views.
        QWidget* content = pane->tabContentView();
        if (content) {
            content->setParent(m_contentView);
            m_contentLayout->addWidget(content);
            // A pane's content passes here each time its tab is shown again; the unique connection
            // keeps those visits from piling up duplicates.
            content->show();
            // The content goes with its pane, wherever the pane has moved by then.
            connect(pane, &QObject::destroyed, content, &QObject::deleteLater, Qt::UniqueConnection);
        }
        m_shownPane = pane;
        m_shownContent = content;
    }
    // These two steps run even when the pane is unchanged, so removePane can call this method just
    // to refresh the tab bar.
    PaneTerminal::restoreIfNeeded(*pane);
    updateTabBar();
}

void PaneTabsViewController::focusSelectedPane()
{
    // A hidden side must not pull the keyboard focus to itself.
    if (!window() || !isVisible())
        return;
    selectedPane()->focusCurrentFileView();
}

void PaneTabsViewController::selectTab(int index, bool focus)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (index < 0 || index >= m_panes.size())
        return;
    // Comparing the index alone is not enough: when a pane is inserted at the selected position,
    // the index stays the same but another pane stands there.
    const bool alreadyShown = index == m_selectedIndex && m_shownPane == m_panes.at(index) && m_shownContent;
    if (!alreadyShown) {
        m_selectedIndex = index;
        showSelectedPane();
    }
    // Focus and callbacks follow even when the tab was already shown, so clicking the selected tab
    // still moves the focus to its pane and informs the owner.
    if (focus)
        focusSelectedPane();
    if (onSelectedPaneChange)
        onSelectedPaneChange(selectedPane());
    if (onTabsChange)
        onTabsChange();
}

void PaneTabsViewController::insertPane(PaneViewController* pane, int index, bool select)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // An index past either end is moved to the nearest end rather than refused.
    const int position = std::clamp(index, 0, int(m_panes.size()));
    m_panes.insert(position, pane);
    adopt(pane);
    if (select) {
        selectTab(position, true);
        return;
    }
    // Keeps the same pane selected: with index 2 selected, an insert at 1 moves it to 3. When the
    // new pane is to be selected, selectTab has set the index already.
    if (m_selectedIndex >= position)
        ++m_selectedIndex;
    updateTabBar();
    if (onTabsChange)
        onTabsChange();
}

void PaneTabsViewController::openTab(const FileSystemProviderPtr& provider, const QString& path, bool select)
{
    auto* pane = new PaneViewController(provider, path, selectedPane()->viewMode(), this);
    // The new tab goes directly to the right of the selected one and starts in the same view mode.
    insertPane(pane, m_selectedIndex + 1, select);
}

void PaneTabsViewController::openNewTab()
{
    // A new tab opens the selected tab's current folder, which is why the menu's "Duplicate Tab"
    // uses the same command.
    auto* selected = selectedPane();
    openTab(selected->provider(), selected->history().currentPath, true);
}

PaneViewController* PaneTabsViewController::removePane(int index)
{
    PALLESK_REQUIRE_MAIN_THREAD(nullptr);
    // Refusing the last pane keeps m_panes from becoming empty. Callers must expect null back.
    if (m_panes.size() < 2 || index < 0 || index >= m_panes.size())
        return nullptr;
    auto* pane = m_panes.takeAt(index);
    // With panes A, B, C and C selected, removing A lowers the index from 2 to 1, still C;
    // removing C also gives 1, now B. With B selected, removing B leaves 1, so C takes its place.
    // The size compared is the one after the removal.
    if (index < m_selectedIndex || m_selectedIndex == m_panes.size())
        --m_selectedIndex;
    if (pane == m_shownPane) {
        if (m_shownContent) {
            m_contentLayout->removeWidget(m_shownContent);
            m_shownContent->hide();
        }
        // Forgets the removed pane, so showSelectedPane does not handle its content a second time.
        m_shownPane = nullptr;
        m_shownContent = nullptr;
    }
    // Hands ownership to the caller: without a parent the pane is no longer deleted with this
    // widget, so it must be adopted elsewhere or passed to discardPane.
    pane->setParent(nullptr);
    showSelectedPane();
    focusSelectedPane();
    if (onSelectedPaneChange)
        onSelectedPaneChange(selectedPane());
    if (onTabsChange)
        onTabsChange();
    return pane;
}

void PaneTabsViewController::discardPane(PaneViewController* pane)
{
    // Null arrives here when removePane has refused.
    if (!pane)
        return;
    pane->tearDown();
    // Work stops at once, but deletion waits for the event loop, because the request may come from
    // code of the pane that is still running.
    pane->deleteLater();
}

void PaneTabsViewController::removeAndDiscard(int index)
{
    discardPane(removePane(index));
}

void PaneTabsViewController::closeTab(int index)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_panes.size() < 2 || index < 0 || index >= m_panes.size())
        return;
    auto* pane = m_panes.at(index);
    // The question is asked only when a command is running and this side is visible to ask on;
    // otherwise the tab closes straight away.
    if (!PaneTerminal::isRunningCommand(*pane) || !window() || !isVisible()) {
        removeAndDiscard(index);
        return;
    }
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Close the tab while its Terminal is running a command?");
    alert.informativeText = QStringLiteral("Closing the tab stops what’s running in its Terminal.");
    alert.buttons = {QStringLiteral("Close Tab"), QStringLiteral("Cancel")};
    const QPointer<PaneTabsViewController> tabs(this);
    const QPointer<PaneViewController> asked(pane);
    // The answer closes the tab that was asked about, wherever it stands by then.
    Sheets::showAlert(window(), alert, [tabs, asked](int button) {
        // Button 0 is "Close Tab". Either object may have gone while the alert was open.
        if (button != 0 || !tabs || !asked)
            return;
        // Gives -1 if the pane has left this tab set in the meantime. If it has become the last
        // tab, removePane still refuses to take it.
        const auto position = tabs->m_panes.indexOf(asked.data());
        if (position >= 0)
            tabs->removeAndDiscard(int(position));
    });
}

void PaneTabsViewController::closeOtherTabs()
{
    // The kept pane is remembered by pointer, since its index shifts as tabs to its left go.
    auto* kept = selectedPane();
    for (int index = int(m_panes.size()) - 1; index >= 0; --index) {
        // Goes from right to left so a removal does not shift the indexes still to visit. The
        // bound is tested again because each removal calls back to the owner, who may change the
        // list.
        if (index < m_panes.size() && m_panes.at(index) != kept)
            removeAndDiscard(index);
    }
}

void PaneTabsViewController::closeTabsToTheRight()
{
    for (int index = int(m_panes.size()) - 1; index >= 0; --index) {
        // Removing a tab to the right leaves m_selectedIndex alone: with five tabs and index 1
        // selected, 4, 3 and 2 go.
        if (index > m_selectedIndex)
            removeAndDiscard(index);
    }
}

PaneTabBar::Tab PaneTabsViewController::makeTab(PaneViewController& pane)
{
    PaneTabBar::Tab tab;
    const auto connecting = pane.connectingServerName();
    // While connecting, the server's name stands in for the folder name.
    tab.title = connecting ? *connecting : pane.folderName(pane.history().currentPath);
    tab.toolTip = pane.locationTitle();
    // serverName is what makes the bar offer a disconnect button, so it stays unset for other
    // providers.
    if (pane.provider() && serverKind(*pane.provider()))
        tab.serverName = pane.provider()->displayName();
    tab.isConnecting = connecting.has_value();
    return tab;
}

void PaneTabsViewController::updateTabBar()
{
    QList<PaneTabBar::Tab> tabs;
    for (auto* pane : std::as_const(m_panes))
        tabs.append(makeTab(*pane));
    // The list goes in before the index, so the index refers to the new tabs and the restyling it
    // triggers reaches the rebuilt views.
    m_tabBar->setTabs(tabs);
    m_tabBar->setSelectedIndex(m_selectedIndex);
}

std::unique_ptr<QMenu> PaneTabsViewController::makeTabMenu(int index)
{
    if (index < 0 || index >= m_panes.size())
        return nullptr;
    // The tab is selected before the menu is built because the commands act on the selected pane,
    // not on an index.
    selectTab(index, true);
    auto* pane = selectedPane();
    const auto& provider = pane->provider();
    const bool isLocal = provider && provider->isLocal();

    auto menu = std::make_unique<QMenu>();
    const QPointer<PaneTabsViewController> tabs(this);
    QList<QAction*> targeted;
    // Targeted entries run on this tab set directly, whichever side the router would choose;
    // routed ones go through the shared router.
    auto addTargeted = [&](const QString& title, const QString& id) {
        auto* item = menu->addAction(title);
        // The id is stored in the action so the validation below can find it again.
        item->setData(id);
        connect(item, &QAction::triggered, this, [tabs, id] {
            if (!tabs)
                return;
            Command command;
            command.id = id;
            tabs->performCommand(command);
        });
        targeted.append(item);
    };
    auto addRouted = [&](const QString& title, const QString& id) {
        CommandRouter::shared().bind(menu->addAction(title), id);
    };

    addTargeted(QStringLiteral("Copy Path"), Ids::copyFolderPath);
    // Without a provider isLocal is false, so "Copy URL" is offered; copyFolderURL then returns
    // without doing anything.
    if (!isLocal)
        addTargeted(QStringLiteral("Copy URL"), Ids::copyFolderURL);
    else
        addTargeted(PlatformWords::showInFileManager(), Ids::showFolderInFinder);
    if (provider && PaneFileCommands::canOpenInTerminal(*provider))
        addTargeted(QStringLiteral("Open in %1").arg(PlatformWords::terminal()), Ids::openFolderInTerminal);
    menu->addSeparator();
    addTargeted(QStringLiteral("Duplicate Tab"), Ids::newTab);
    addRouted(QStringLiteral("Duplicate Tab in Other Pane"), Ids::duplicateTabInOtherPane);
    addRouted(QStringLiteral("Move Tab to Other Pane"), Ids::moveTabToOtherPane);
    menu->addSeparator();
    if (provider && serverKind(*provider)) {
        addTargeted(QStringLiteral("Disconnect from “%1”").arg(provider->displayName()), Ids::disconnectTab);
        menu->addSeparator();
    }
    addTargeted(QStringLiteral("Close Tab"), Ids::closeTab);
    addTargeted(QStringLiteral("Close Other Tabs"), Ids::closeOtherTabs);
    addTargeted(QStringLiteral("Close Tabs to the Right"), Ids::closeTabsToTheRight);

    CommandRouter::shared().attachMenu(menu.get());
    // Entries are enabled or disabled each time the menu is about to show. Only that answer is
    // used: a title changed by validateCommand is dropped, so the entries keep their wording.
    connect(menu.get(), &QMenu::aboutToShow, this, [tabs, targeted] {
        if (!tabs)
            return;
        for (auto* item : targeted) {
            CommandItem validated;
            validated.id = item->data().toString();
            item->setEnabled(tabs->validateCommand(validated));
        }
    });
    return menu;
}

void PaneTabsViewController::copyFolderPath()
{
    auto* pane = selectedPane();
    const QString& path = pane->history().currentPath;
    // As bytes: a name that is not UTF-8 stays the name it is on disk.
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(FilePasteboard::makeTextData(path));
}

void PaneTabsViewController::copyFolderURL()
{
    auto* pane = selectedPane();
    const auto provider = pane->provider();
    if (!provider)
        return;
    const QString path = pane->history().currentPath;
    // The provider and path are captured by value, so the job works on the folder as it was at the
    // request even if the pane moves on.
    Jobs::run(
        this, [provider, path] { return provider->url(path); },
        [](JobResult<std::optional<QUrl>>& result) {
            // On an error, or when the provider has no URL for the path, the clipboard keeps its
            // contents.
            if (!result.hasValue() || !result.get())
                return;
            putOnClipboard(result.get()->toString(QUrl::FullyEncoded));
        });
}

void PaneTabsViewController::showFolderInFileManager()
{
    revealInFileManager(selectedPane()->history().currentPath);
}

void PaneTabsViewController::openFolderInTerminal()
{
    auto* pane = selectedPane();
    if (auto* bridge = PaneCommandBridge::of(&pane->controller()))
        bridge->fileCommands().openPathInTerminal(pane->history().currentPath);
}

bool PaneTabsViewController::respondsToCommand(const QString& id) const
{
    return tabCommands().contains(id);
}

void PaneTabsViewController::performCommand(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const QString& id = command.id;
    // count is at least 1, so the remainders below are defined. With three tabs, next from 2 gives
    // 3 % 3 = 0, and previous from 0 gives (0 - 1 + 3) % 3 = 2; without adding count it would be
    // -1, which selectTab ignores.
    const int count = int(m_panes.size());
    if (id == Ids::newTab)
        openNewTab();
    else if (id == Ids::closeTab) {
        // With a single tab left, the command closes the window, matching the title set in
        // validateCommand.
        if (count > 1)
            closeTab(m_selectedIndex);
        else if (window())
            window()->close();
    } else if (id == Ids::selectNextTab)
        selectTab((m_selectedIndex + 1) % count, true);
    else if (id == Ids::selectPreviousTab)
        selectTab((m_selectedIndex - 1 + count) % count, true);
    else if (id == Ids::selectTabByNumber)
        selectTab(command.tag, true);
    else if (id == Ids::closeOtherTabs)
        closeOtherTabs();
    else if (id == Ids::closeTabsToTheRight)
        closeTabsToTheRight();
    else if (id == Ids::disconnectTab) {
        if (auto& disconnect = selectedPane()->onDisconnect)
            disconnect();
    } else if (id == Ids::copyFolderPath)
        copyFolderPath();
    else if (id == Ids::copyFolderURL)
        copyFolderURL();
    else if (id == Ids::showFolderInFinder)
        showFolderInFileManager();
    else if (id == Ids::openFolderInTerminal)
        openFolderInTerminal();
    else if (id == Ids::toggleTerminal)
        PaneTerminal::toggle(*selectedPane());
}

bool PaneTabsViewController::validateCommand(CommandItem& item)
{
    PALLESK_REQUIRE_MAIN_THREAD(false);
    const QString& id = item.id;
    const int count = int(m_panes.size());
    if (id == Ids::closeTab) {
        // Only menu items are retitled, so other kinds keep the text they came with.
        if (item.kind == CommandItem::Kind::menuItem)
            item.title = count < 2 ? QStringLiteral("Close Window") : QStringLiteral("Close Tab");
        return true;
    }
    if (id == Ids::selectNextTab || id == Ids::selectPreviousTab || id == Ids::closeOtherTabs)
        return count >= 2;
    // The tag is a tab index counted from 0, as performCommand passes it to selectTab unchanged.
    if (id == Ids::selectTabByNumber)
        return item.tag >= 0 && item.tag < count;
    if (id == Ids::closeTabsToTheRight)
        return m_selectedIndex < count - 1;
    if (id == Ids::toggleTerminal) {
        if (item.kind == CommandItem::Kind::menuItem) {
            const QString shown = PaneTerminal::isShown(*selectedPane()) ? QStringLiteral("Hide %1")
                                                                         : QStringLiteral("Show %1");
            item.title = shown.arg(PlatformWords::terminal());
        }
        return PaneTerminal::canToggle();
    }
    // The remaining commands need no particular number of tabs and stay enabled.
    return true;
}

} // namespace Pallesk
