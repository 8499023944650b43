// The window commands of the dual pane: swapping the sides, moving and duplicating a tab into the other
// side, synchronised browsing, hiding one side, and disconnecting a server with a warning while transfers
// still use it. They are members of the dual pane, which answers and validates them in the command chain.

#include "DualPaneViewController.h"

#include "CenteringSplitView.h"
#include "DualPaneCommandTexts.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "PaneController.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "ServerConnections.h"
#include "Sheets.h"
#include "TransferQueue.h"
#include "WindowCommands.h"

#include <QDir>

namespace Pallesk {

namespace Ids {
namespace {
using WindowCommands::duplicateTabInOtherPane;
using WindowCommands::moveTabToOtherPane;
using WindowCommands::swapPanes;
using WindowCommands::toggleSinglePane;
using WindowCommands::toggleSyncBrowsing;
} // namespace
} // namespace Ids

// The ids listed here are the ones performWindowCommand has a branch for, so a new command needs
// both. An id accepted here without a branch there would be taken and then do nothing.
bool DualPaneViewController::respondsToWindowCommand(const QString& id)
{
    return id == Ids::swapPanes || id == Ids::moveTabToOtherPane || id == Ids::duplicateTabInOtherPane ||
           id == Ids::toggleSyncBrowsing || id == Ids::toggleSinglePane;
}

void DualPaneViewController::performWindowCommand(const Command& command)
{
    if (command.id == Ids::swapPanes)
        swapPanes();
    else if (command.id == Ids::moveTabToOtherPane)
        moveTabToOtherPane();
    else if (command.id == Ids::duplicateTabInOtherPane)
        duplicateInOtherPane(activePane(), activeTabs());
    else if (command.id == Ids::toggleSyncBrowsing)
        toggleSyncBrowsing();
    else if (command.id == Ids::toggleSinglePane)
        toggleSinglePane();
}

// The return value says whether the item is enabled. On the way the item's title, symbol, tooltip
// or check mark is brought up to date, so this has side effects on the item but none on the panes.
bool DualPaneViewController::validateWindowCommand(CommandItem& item)
{
    const bool single = isSinglePane();
    if (item.id == Ids::toggleSinglePane) {
        const auto title = DualPaneCommandTexts::singlePaneTitle(single);
        if (item.kind == CommandItem::Kind::toolbarItem) {
            item.symbolName = single ? QStringLiteral("rectangle") : QStringLiteral("rectangle.split.2x1");
            item.toolTip = title;
        } else {
            item.title = title;
        }
        return true;
    }
    // Toolbar items stay enabled in either mode. swapPanes and moveTabToOtherPane test for a
    // single pane themselves and then do nothing.
    if (item.kind == CommandItem::Kind::toolbarItem)
        return true;
    if (item.id == Ids::moveTabToOtherPane)
        return activeTabs()->panes().size() >= 2 && !single;
    if (item.id == Ids::swapPanes)
        return !single;
    if (item.id == Ids::toggleSyncBrowsing) {
        item.checked = synchronizedBrowsing.isValid();
        return !single;
    }
    // What is left is duplicating a tab, which works with one side hidden too because
    // duplicateInOtherPane shows both sides first.
    return true;
}

void DualPaneViewController::swapPanes()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (isSinglePane())
        return;
    auto* split = splitView();
    // The width has to be read before insertWidget moves the second side to the front, since index
    // 0 stands for the other side afterwards.
    const bool hadFirst = split->count() > 0;
    const int firstWidth = hadFirst ? split->widget(0)->width() : 0;
    // The second side becomes the first; each keeps its width, only the sides change.
    split->insertWidget(0, split->widget(1));
    std::swap(m_leftTabs, m_rightTabs);
    if (hadFirst) {
        // With a split 1005 wide, a handle of 5 and a first side of 300, the sizes become 700 and
        // 300: the old first side keeps its 300 on the right and the other gets the rest.
        const int divider = split->width() - firstWidth - split->handleWidth();
        split->setSizes({divider, firstWidth});
    }
    // Both sides are saved, as each set of tabs now belongs to the opposite side. This comes after
    // the pointers are exchanged.
    m_savedState->saveTabsState(m_leftTabs);
    m_savedState->saveTabsState(m_rightTabs);
    updateKeyViewLoop();
    focusActivePane();
}

void DualPaneViewController::moveTabToOtherPane()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    auto* source = activeTabs();
    auto* target = otherTabs(source);
    // A side never gives away its last tab, and nothing moves into a hidden side. The menu item is
    // disabled in the same cases, but the toolbar item is not.
    if (source->panes().size() < 2 || isSinglePane())
        return;
    // The pane object itself changes sides and goes to the end of the target's tabs; no copy is
    // made.
    if (auto* pane = source->removePane(source->selectedIndex()))
        target->insertPane(pane, int(target->panes().size()), true);
}

void DualPaneViewController::duplicateInOtherPane(PaneViewController* pane, PaneTabsViewController* tabs)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!pane || !tabs)
        return;
    // The other side is shown before the copy goes in, so the new tab does not land in a hidden
    // side.
    showBothPanes();
    auto* target = otherTabs(tabs);
    // The same provider value, so a server connection is shared; nothing else of the pane is copied.
    auto* copy = new PaneViewController(pane->provider(), pane->history().currentPath, pane->viewMode());
    copy->setShowsHiddenFiles(pane->showsHiddenFiles());
    // The copy goes right after the target's selected tab: with tab 1 selected it becomes tab 2.
    target->insertPane(copy, target->selectedIndex() + 1, true);
}

void DualPaneViewController::toggleSyncBrowsing()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    auto* pane = activePane();
    synchronizedBrowsing.toggle(pane, pane && pane->findOtherPane ? pane->findOtherPane() : nullptr);
}

// Lets the other side's pane repeat a move the given pane made from one path to another.
// synchronizedBrowsing works out the step from both paths and the follower's present folder; this
// method only carries it out. The follower's navigation answers through a callback, and how a
// failure is told depends on the kind of step.
void DualPaneViewController::syncBrowsing(PaneViewController* pane, const QString& fromPath,
                                          const QString& toPath)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!pane)
        return;
    // findOtherPane is a callable that may be unset, so it is tested before it is called. Without
    // a follower the step is still asked for, with an empty follower path, and then dropped.
    PaneViewController* follower = pane->findOtherPane ? pane->findOtherPane() : nullptr;
    const QString followerPath = follower ? follower->history().currentPath : QString();
    const auto step = synchronizedBrowsing.step(pane, follower, fromPath, toPath, followerPath);
    if (step.kind == SynchronizedBrowsing::Step::Kind::none || !follower)
        return;

    // The panes or the whole dual pane may be gone by the time the navigation reports an error, so
    // the callbacks hold guarded pointers and do nothing once one they need is null.
    const QPointer<DualPaneViewController> self(this);
    const QPointer<PaneViewController> leader(pane);
    const QPointer<PaneViewController> other(follower);
    // A failed climb is presented as an ordinary error. Only the mirrored step below goes through
    // followDidFail, which can turn the failure into a quiet notice.
    if (step.kind == SynchronizedBrowsing::Step::Kind::climb) {
        follower->navigate(step.path, NavigationIntent::visit(), true,
                           [other](const std::exception_ptr& error) {
                               if (other)
                                   other->presentError(error);
                           });
        return;
    }
    const QString mirrored = step.path;
    follower->navigate(mirrored, NavigationIntent::visit(), true,
                       [self, leader, other, mirrored](const std::exception_ptr& error) {
                           if (self && leader && other)
                               self->followDidFail(error, leader, other, mirrored);
                       });
}

void DualPaneViewController::followDidFail(const std::exception_ptr& error, PaneViewController* pane,
                                           PaneViewController* follower, const QString& mirroredPath)
{
    // A cancelled navigation is no failure, so it leaves before synchronizedBrowsing is told of
    // anything.
    if (isCancellation(error))
        return;
    if (synchronizedBrowsing.followFailed(pane, mirroredPath, follower->history().currentPath)) {
        // Not an error: the follower only says on its status line (in the line's secondary colour) that it
        // has no such folder, as a notice that outlasts its free-space and reload updates.
        follower->controller().showStatusNotice(
            DualPaneCommandTexts::noFolderToFollow(follower->folderName(mirroredPath)));
        return;
    }
    follower->presentError(error);
}

void DualPaneViewController::toggleSinglePane()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (isSinglePane()) {
        showBothPanes();
    } else {
        // The side without the active tabs is the one hidden, so the user's current pane stays in
        // view. Its tabs remain in place and come back with showBothPanes.
        auto* inactive = otherTabs(activeTabs());
        if (splitView()->indexOf(inactive) >= 0)
            inactive->hide();
    }
    focusActivePane();
}

// Disconnects at once when no transfer uses the provider, else asks first. Without a visible
// window there is nowhere to ask, so the connection and its transfers are left alone.
void DualPaneViewController::confirmDisconnect(const FileSystemProviderPtr& provider)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!provider)
        return;
    const auto jobs = TransferQueue::shared().activeJobs(provider->id()).size();
    if (jobs < 1) {
        disconnect(provider);
        return;
    }
    auto* top = window();
    if (!top || !top->isVisible())
        return;
    Sheets::Alert alert;
    alert.messageText = DualPaneCommandTexts::disconnectMessage(provider->displayName());
    alert.informativeText = DualPaneCommandTexts::disconnectInformativeText(int(jobs));
    alert.buttons = {QStringLiteral("Disconnect"), QStringLiteral("Cancel")};
    const QPointer<DualPaneViewController> self(this);
    // Button 0 is Disconnect, by its place in the list above; any other answer changes nothing.
    // The callback holds the provider itself, so it outlives the question even if its tabs close.
    // disconnect looks up the jobs again, so transfers begun while the question was open are
    // cancelled as well.
    Sheets::showAlert(top, alert, [self, provider](int button) {
        if (button == 0 && self)
            self->disconnect(provider);
    });
}

void DualPaneViewController::disconnect(const FileSystemProviderPtr& provider)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!provider)
        return;
    auto& queue = TransferQueue::shared();
    // The transfers are cancelled before the connection is ended, so none is left to run into a
    // connection already taken away.
    for (const auto& job : queue.activeJobs(provider->id()))
        queue.cancel(job);
    ServerConnections::shared().disconnect(provider);
}

void DualPaneViewController::leaveServer(const QString& providerID)
{
    // Goes through the tabs of both sides, not just the selected ones, and sends those on this
    // provider to the home folder on the local file system. Tabs on other providers stay where
    // they are.
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        for (auto* pane : tabs->panes()) {
            if (pane->provider() && pane->provider()->id() == providerID)
                pane->navigate(QDir::homePath(),
                               NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
        }
    }
}

} // namespace Pallesk
