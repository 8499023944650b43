/*
 * Checks which tabs a dual pane opens from saved states, how it saves them again, which side is
 * active, and how open requests, workspaces and the divider act on the two sides. Most tests store
 * a state per side and then construct the controller, which reads them while it is built; later
 * changes to the tabs are written back and read with loadTabsState. Alerts, window titles and
 * divider positions need a shown window, which showDualPane provides. Saved settings, workspaces,
 * the archive module and the folder index are shared between tests, so they are cleared in SetUp
 * or reset by the test that set them.
 */
#include "DualPaneViewController.h"

#include "ActivePaneIndicatorView.h"
#include "ArchiveModules.h"
#include "CenteringSplitView.h"
#include "FolderIndex.h"
#include "NotificationCenter.h"
#include "PaneController.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "SharedFolderIndex.h"
#include "TaggedItemsProvider.h"
#include "TemporaryFolder.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"
#include "WorkspaceNameDialog.h"
#include "WorkspaceStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// A provider of somewhere that is neither this computer nor a saved server: its tabs are not saved.
class ElsewhereProvider : public Testing::EmptyRemoteProvider {
public:
    // The second name is the one a window title shows, as in “site — Elsewhere”.
    ElsewhereProvider() : EmptyRemoteProvider(QStringLiteral("elsewhere"), QStringLiteral("Elsewhere")) {}
};

// A location without a mode reopens as a list, and list is then what gets saved for it.
PaneLocation local(const QString& path, std::optional<FileViewMode> mode = std::nullopt)
{
    PaneLocation location;
    location.path = path;
    location.viewMode = mode;
    return location;
}

// Stores no tabs itself. Each test stores the sides it cares about, and a side without a state
// opens at its fallback folder.
class DualPaneTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    // Paths of a to f in that order, so folders[2] is c. Tests compare either these paths or the
    // bare names.
    QStringList folders;

    void SetUp() override
    {
        for (const char* key :
             {"PaneTabs.left", "PaneTabs.right", "PaneLocation.left", "PaneLocation.right", "DualPane"})
            Defaults::standard().remove(QString::fromLatin1(key));
        // Workspaces outlive a test too, and the saving test counts on exactly the two it adds
        // itself.
        for (const auto& workspace : WorkspaceStore::shared().workspaces())
            WorkspaceStore::shared().remove(workspace.id);
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            folders.append(folder.makeFolder(QString::fromLatin1(name)));
    }

    // Has effect only when called before a controller is constructed, because the tabs are read at
    // that point.
    void store(PaneSide side, const PaneTabsState& state) { saveTabsState(state, side); }

    QStringList names(PaneTabsViewController* tabs) const
    {
        QStringList result;
        // Takes the part after the last slash, so a path ending in /c gives c. The root would give
        // an empty name.
        for (auto* pane : tabs->panes())
            result.append(pane->history().currentPath.section(u'/', -1));
        return result;
    }

    // A dual pane in a shown window.
    struct Shown {
        QMainWindow window;
        // Belongs to the window as its central widget and is destroyed together with it.
        DualPaneViewController* dualPane;
    };
    // Returned by pointer because a QMainWindow can be neither copied nor moved.
    std::unique_ptr<Shown> showDualPane()
    {
        auto shown = std::make_unique<Shown>();
        shown->dualPane = new DualPaneViewController;
        shown->window.setCentralWidget(shown->dualPane);
        shown->window.resize(1000, 600);
        shown->window.show();
        Testing::settle();
        return shown;
    }
};

} // namespace

// A first launch: home on the left, the download folder on the right, or home again where the home has no
// download folder, without an alert about the missing folder.
TEST_F(DualPaneTest, ANewWindowShowsTheFallbackFolders)
{
    const QString downloads = QDir::homePath() + QStringLiteral("/Downloads");
    for (const bool hasDownloads : {true, false}) {
        if (hasDownloads)
            QDir().mkpath(downloads);
        else
            QDir(downloads).removeRecursively();
        auto shown = showDualPane();
        DualPaneViewController& dualPane = *shown->dualPane;
        EXPECT_EQ(Testing::currentPaths(dualPane.leftTabs()->panes()), QStringList{QDir::homePath()});
        EXPECT_EQ(Testing::currentPaths(dualPane.rightTabs()->panes()),
                  QStringList{hasDownloads ? downloads : QDir::homePath()});
        EXPECT_EQ(dualPane.activeTabs(), dualPane.leftTabs());
        EXPECT_EQ(dualPane.leftTabs()->selectedPane()->viewMode(), FileViewMode::list);
        auto* right = dualPane.rightTabs()->selectedPane();
        // A listing error would show its alert only after loading, so the test waits for the
        // listing to end before it expects none.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !right->controller().isLoading(); }, 30000));
        Testing::settle();
        EXPECT_EQ(Testing::shownAlert(&shown->window), nullptr) << "with a download folder: " << hasDownloads;
        EXPECT_EQ(right->controller().status().isError, false);
    }
}

TEST_F(DualPaneTest, ActivationPostsTheActivePaneOncePerChangeAfterAppearing)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0]), local(folders[1])}, 0});
    store(PaneSide::right, PaneTabsState{{local(folders[2])}, 0});
    QList<QObject*> posted;
    QObject observer;
    NotificationCenter::shared().observe(
        Notifications::activePaneDidChange, &observer,
        [&](const Notification& note) { posted.append(note.object.data()); });
    std::vector<PaneViewController*> inspected;

    DualPaneViewController dualPane;
    dualPane.onInspectionChange = [&](PaneViewController* pane) { inspected.push_back(pane); };
    Testing::settle();
    // Drops what construction and the first events posted, so the counts below belong to a single
    // activateTabs call.
    posted.clear();
    // The first listings change the panes' selections, which the inspector follows too.
    inspected.clear();
    // Before the first appearance even the same pane is announced.
    dualPane.activateTabs(dualPane.leftTabs());
    Testing::settle();
    EXPECT_EQ(posted.size(), 1);
    EXPECT_EQ(inspected.size(), 1u);

    QMainWindow window;
    // The window now owns a controller that lives on the stack. It has to be taken out again at
    // the end of the test.
    window.setCentralWidget(&dualPane);
    window.show();
    Testing::settle();
    ASSERT_TRUE(dualPane.hasAppeared());
    posted.clear();
    inspected.clear();
    // The left side is already active, and once the controller has appeared, activating it again
    // announces nothing.
    dualPane.activateTabs(dualPane.leftTabs());
    Testing::settle();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(inspected.empty());

    // Selecting a tab of the other side makes that side active; the marks move with it.
    auto* right = dualPane.rightTabs()->selectedPane();
    // This is the right side's only tab and already selected, so the change announced here is that
    // of the active side, not of a tab.
    dualPane.rightTabs()->selectTab(0, false);
    Testing::settle();
    EXPECT_EQ(dualPane.activeTabs(), dualPane.rightTabs());
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first(), right);
    EXPECT_TRUE(right->isActive());
    EXPECT_TRUE(right->activeIndicator()->isActive());
    EXPECT_FALSE(dualPane.leftTabs()->selectedPane()->isActive());
    EXPECT_TRUE(dualPane.rightTabs()->tabBar()->isActiveSide());
    EXPECT_FALSE(dualPane.leftTabs()->tabBar()->isActiveSide());
    // The window is destroyed before the controller and would delete its central widget, which was
    // not allocated with new. Taking it out leaves the controller to its own scope.
    window.takeCentralWidget();
}

TEST_F(DualPaneTest, TheWindowTitleNamesTheActiveFolderAndWhereItLies)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0])}, 0});
    auto shown = showDualPane();
    auto* pane = shown->dualPane->activePane();
    const auto elsewhere = std::make_shared<ElsewhereProvider>();

    const auto showTitleOf = [&](PaneViewController* shownPane, const QString& path) {
        shownPane->openLocation(elsewhere, path);
        // The pane takes on the new path only when the listing has arrived, so the title is read
        // after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPane->history().currentPath == path; }, 30000));
        Testing::settle();
    };
    showTitleOf(pane, QStringLiteral("/projects/site"));
    // The title joins the last part of the path with the provider's name: /projects/site on
    // Elsewhere gives “site — Elsewhere”.
    EXPECT_EQ(shown->window.windowTitle(), QStringLiteral("site — Elsewhere"));

    // At the top of a server the folder's name already is the server's.
    showTitleOf(pane, QStringLiteral("/"));
    EXPECT_EQ(shown->window.windowTitle(), QStringLiteral("Elsewhere"));

    // The other side's folder never names the window.
    showTitleOf(shown->dualPane->rightTabs()->selectedPane(), QStringLiteral("/other"));
    EXPECT_EQ(shown->window.windowTitle(), QStringLiteral("Elsewhere"));
}

TEST_F(DualPaneTest, BothTabStripsShowWhileEitherSideHasTabs)
{
    // The right side has a single tab and would need no strip of its own. It shows one at full
    // height because the left side has two tabs.
    store(PaneSide::left, PaneTabsState{{local(folders[0]), local(folders[1])}, 1});
    store(PaneSide::right, PaneTabsState{{local(folders[2])}, 0});
    DualPaneViewController dualPane;
    EXPECT_TRUE(dualPane.leftTabs()->showsTabBar());
    EXPECT_TRUE(dualPane.rightTabs()->showsTabBar());
    EXPECT_EQ(dualPane.rightTabs()->tabBar()->height(), PaneTabsViewController::tabBarHeight);
    // Leaves one tab on each side. The right strip then shrinks to height 0 although nothing
    // changed on its own side.
    dualPane.leftTabs()->closeTab(1);
    EXPECT_FALSE(dualPane.leftTabs()->showsTabBar());
    EXPECT_FALSE(dualPane.rightTabs()->showsTabBar());
    EXPECT_EQ(dualPane.rightTabs()->tabBar()->height(), 0);
}

TEST_F(DualPaneTest, APaneMovedToTheOtherSideFindsItsNewOtherPane)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0]), local(folders[1])}, 0});
    store(PaneSide::right, PaneTabsState{{local(folders[2])}, 0});
    DualPaneViewController dualPane;
    // Hands back the live pane without deleting it, and insertPane then gives it to the right
    // side.
    auto* moved = dualPane.leftTabs()->removePane(1);
    ASSERT_NE(moved, nullptr);
    dualPane.rightTabs()->insertPane(moved, 1, false);
    ASSERT_TRUE(moved->findOtherPane);
    // The moved pane is not the selected tab of its new side, yet it already finds the left side's
    // selected pane.
    EXPECT_EQ(moved->findOtherPane(), dualPane.leftTabs()->selectedPane());
    EXPECT_EQ(dualPane.leftTabs()->selectedPane()->findOtherPane(), dualPane.rightTabs()->selectedPane());

    // Hiding the widget is enough to make this a single pane: isSinglePane reports it at once, and
    // the remaining pane no longer finds another one.
    dualPane.rightTabs()->hide();
    EXPECT_TRUE(dualPane.isSinglePane());
    EXPECT_EQ(dualPane.leftTabs()->selectedPane()->findOtherPane(), nullptr);
    dualPane.showBothPanes();
    EXPECT_FALSE(dualPane.isSinglePane());
}

TEST_F(DualPaneTest, DoubleClickOnTheDividerCentresIt)
{
    auto shown = showDualPane();
    auto* split = shown->dualPane->splitView();
    // Left side, handle and right side add up to the full width, so the splitter has nothing to
    // redistribute.
    split->setSizes({300, split->width() - split->handleWidth() - 300});
    Testing::settle();
    // In Qt right() is the last column inside a rectangle. A left side 300 wide at 0 ends at 299,
    // so the divider's line is at 300.
    const int line = split->widget(0)->geometry().right() + 1;
    EXPECT_TRUE(split->isOnDivider(line + 3));
    EXPECT_FALSE(split->isOnDivider(line + 5));
    EXPECT_FALSE(split->isOnDivider(line - 5));

    // The click lands on whatever the window shows there: 3 points beside the line that is the divider.
    QWidget* beside = split->childAt(line + 3, 10);
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside, split->handle(1));
    // The event position has to be in the handle's own coordinates, hence the mapping from the
    // splitter, which is the handle's parent.
    QTest::mouseDClick(beside, Qt::LeftButton, Qt::NoModifier, beside->mapFrom(split, QPoint(line + 3, 10)));
    Testing::settle();
    // Half of what remains beside the handle, rounded: a width of 1000 with a handle of 1 leaves
    // 999, half is 499.5, and 500 is expected.
    const int expected = int(std::round((split->width() - split->handleWidth()) / 2.0));
    EXPECT_EQ(split->sizes().value(0), expected);
    // 5 points away the pane beneath has the click.
    const int centred = split->widget(0)->geometry().right() + 1;
    EXPECT_NE(split->childAt(centred + 5, 10), split->handle(1));
    EXPECT_NE(split->childAt(centred - 5, 10), split->handle(1));

    split->widget(1)->hide();
    // With one side hidden there is no divider, so even the place where it would lie is not on it.
    EXPECT_FALSE(split->isOnDivider(split->widget(0)->geometry().right() + 1));
}

TEST_F(DualPaneTest, SavedTabsReopenWhereTheyWere)
{
    // Neither gone nor deeper exists, so the tab opens at the nearest folder above them that does,
    // which is b.
    const QString gone = folders[1] + QStringLiteral("/gone/deeper");
    PaneLocation hidden = local(folders[2], FileViewMode::icons);
    hidden.showsHiddenFiles = true;
    hidden.terminalHeight = 180;
    // The saved index 7 lies past the three tabs, so the last one, index 2, is selected.
    store(PaneSide::left, PaneTabsState{{local(folders[0]), local(gone), hidden}, 7});
    DualPaneViewController dualPane;
    auto* tabs = dualPane.leftTabs();
    EXPECT_EQ(Testing::currentPaths(tabs->panes()), (QStringList{folders[0], folders[1], folders[2]}));
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(tabs->panes().at(2)->viewMode(), FileViewMode::icons);
    EXPECT_TRUE(tabs->panes().at(2)->showsHiddenFiles());
    // The height is only kept on the pane as a value to restore.
    EXPECT_EQ(tabs->panes().at(2)->terminalHeightToRestore, 180.0);

    // Each side saves on every change; the saved form follows the tabs.
    tabs->selectTab(0, false);
    const auto saved = loadTabsState(PaneSide::left);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->selectedIndex, 0);
    ASSERT_EQ(saved->tabs.size(), 3);
    // The folder actually shown is saved now, not the missing path it was restored from.
    EXPECT_EQ(saved->tabs.at(1).path, folders[1]);
    EXPECT_EQ(saved->tabs.at(1).viewMode, FileViewMode::list);
    EXPECT_EQ(saved->tabs.at(2).showsHiddenFiles, true);
    EXPECT_EQ(saved->tabs.at(2).terminalHeight, 180.0);
    // This tab was stored without the setting. Saving writes the pane's actual value, so it comes
    // back as false rather than unset.
    EXPECT_EQ(saved->tabs.at(0).showsHiddenFiles, false);
}

TEST_F(DualPaneTest, TabsThatCannotBeSavedAreLeftOut)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0]), local(folders[1])}, 0});
    DualPaneViewController dualPane;
    auto* tabs = dualPane.leftTabs();
    auto* elsewhere = new PaneViewController(std::make_shared<ElsewhereProvider>(), QStringLiteral("/x"),
                                             FileViewMode::list);
    // Inserted as the third tab and selected, so the tab that cannot be saved is also the current
    // one.
    tabs->insertPane(elsewhere, 2, true);
    const auto state = dualPane.savedState().tabsState(tabs);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->tabs.size(), 2);
    // The selected pane at index 2 is not among the two saved tabs, so its index would point past
    // them. The state holds 0 instead.
    EXPECT_EQ(state->selectedIndex, 0);
    EXPECT_FALSE(dualPane.savedState().paneLocation(elsewhere).has_value());
}

TEST_F(DualPaneTest, AnArchiveTabIsSavedAsTheFolderThatHoldsTheArchive)
{
    // A stand-in archive module: its providers show an archive file of folders[1].
    const QString archive = folders[1] + QStringLiteral("/photos.zip");
    ArchiveModule module;
    module.kind = QStringLiteral("archive");
    // Tells its providers by their type and gives no path for others, which marks them as not
    // showing an archive. The zip file itself is never written.
    module.archivePathOf = [archive](const FileSystemProvider& provider) -> std::optional<QString> {
        if (dynamic_cast<const ElsewhereProvider*>(&provider))
            return archive;
        return std::nullopt;
    };
    ArchiveModules::set(module);
    store(PaneSide::left, PaneTabsState{{local(folders[0])}, 0});
    {
        // The inner scope ends this controller before the second one reads the saved state, as
        // quitting and launching again would.
        DualPaneViewController dualPane;
        auto* tabs = dualPane.leftTabs();
        auto* inArchive = new PaneViewController(std::make_shared<ElsewhereProvider>(), QStringLiteral("/x"),
                                                 FileViewMode::icons);
        tabs->insertPane(inArchive, 1, true);
        const auto location = dualPane.savedState().paneLocation(inArchive);
        ASSERT_TRUE(location.has_value());
        // The archive lies at b/photos.zip, so the location saved is b, while the view mode is
        // still that of the archive's pane.
        EXPECT_EQ(location->path, folders[1]);
        EXPECT_EQ(location->viewMode, FileViewMode::icons);
        tabs->selectTab(1, false);
    }
    // The module is gone before the relaunch. The tab still reopens, since what was saved is a
    // plain folder.
    ArchiveModules::set(std::nullopt);
    DualPaneViewController relaunched;
    EXPECT_EQ(Testing::currentPaths(relaunched.leftTabs()->panes()), (QStringList{folders[0], folders[1]}));
}

TEST_F(DualPaneTest, ARestoredTabThatCannotBeShownKeepsItsSavedPlace)
{
    PaneLocation server;
    server.path = QStringLiteral("/srv/www");
    // A fresh identifier matches no saved server, so this tab cannot be connected when it is
    // restored.
    server.savedServerID = QUuid::createUuid();
    server.viewMode = FileViewMode::columns;
    server.terminalHeight = 150;
    PaneLocation tag;
    tag.path = QStringLiteral("/.Pallesk Tagged Items");
    tag.tagName = QStringLiteral("Red");
    store(PaneSide::left, PaneTabsState{{local(folders[0]), server, tag}, 1});

    DualPaneViewController dualPane;
    auto* tabs = dualPane.leftTabs();
    const QString fallback = DualPaneSavedState::fallbackFolder(PaneSide::left);
    // Both tabs that cannot be shown open at the fallback folder in their own positions, so the
    // order and the indexes still match the saved state.
    EXPECT_EQ(Testing::currentPaths(tabs->panes()), (QStringList{folders[0], fallback, fallback}));
    // Causes a save while the fallback folders are on show. The saved tabs must still hold the
    // server and the tag, or one launch without them would lose the places for good.
    tabs->selectTab(2, false);

    auto saved = loadTabsState(PaneSide::left);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->tabs.size(), 3);
    EXPECT_EQ(saved->tabs.at(1).savedServerID, server.savedServerID);
    EXPECT_EQ(saved->tabs.at(1).path, server.path);
    EXPECT_EQ(saved->tabs.at(1).viewMode, FileViewMode::columns);
    EXPECT_EQ(saved->tabs.at(1).terminalHeight, 150.0);
    EXPECT_EQ(saved->tabs.at(2).tagName, QStringLiteral("Red"));
    EXPECT_EQ(saved->tabs.at(2).path, tag.path);
    EXPECT_EQ(saved->selectedIndex, 2);
}

TEST_F(DualPaneTest, TagTabsReopenAsTheirTag)
{
    Testing::TemporaryFolder cache;
    FolderIndex::Options options;
    options.roots = QStringList{folder.path()};
    // A folder of its own, outside the indexed root, so the index does not crawl its own cache.
    options.cacheFolder = cache.path();
    FolderIndex index(options);
    // Has to listen before start, or a crawl that finishes early would go unnoticed and the wait
    // would run out.
    QSignalSpy crawled(&index, &FolderIndex::crawlFinished);
    index.start();
    ASSERT_TRUE(crawled.wait(30000));
    SharedFolderIndex::set(&index);
    // Gives an empty name for a pane whose provider does not show a tag.
    const auto tagOf = [](PaneViewController* pane) {
        const auto* tagged = dynamic_cast<const TaggedItemsProvider*>(pane->provider().get());
        return tagged ? tagged->tag().name : QString();
    };
    PaneLocation red;
    // Tag tabs share this one path, and only tagName tells them apart. The Blue tab below is saved
    // with the same path as the Red one.
    red.path = TaggedItemsProvider::taggedItemsRootPath;
    red.tagName = QStringLiteral("Red");
    red.viewMode = FileViewMode::icons;
    store(PaneSide::left, PaneTabsState{{local(folders[0]), red}, 1});
    store(PaneSide::right, PaneTabsState{{local(folders[1])}, 0});

    {
        DualPaneViewController dualPane;
        auto* saved = dualPane.leftTabs()->panes().at(1);
        EXPECT_EQ(tagOf(saved), QStringLiteral("Red"));
        EXPECT_EQ(saved->history().currentPath, red.path);
        // Compares the whole location, so restoring and saving must not change a field.
        EXPECT_EQ(dualPane.savedState().paneLocation(saved), red);

        // A tag chosen in the sidebar opens in the active pane and is saved as that tag.
        dualPane.showTag(FileTag{QStringLiteral("Blue"), FileTagColor::blue});
        auto* active = dualPane.activePane();
        // The pane switches to the tag's provider when its first listing lands.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tagOf(active) == QStringLiteral("Blue"); }, 30000));
        const auto location = dualPane.savedState().paneLocation(active);
        ASSERT_TRUE(location.has_value());
        EXPECT_EQ(location->tagName, QStringLiteral("Blue"));
        EXPECT_EQ(location->path, red.path);

        const Workspace workspace{QUuid::createUuid(), QStringLiteral("Tags"), PaneTabsState{{red}, 0},
                                  PaneTabsState{{local(folders[2])}, 0}};
        WorkspaceStore::shared().save(workspace);
        Command command;
        command.id = WindowCommands::openWorkspace;
        command.representedObject = QVariant::fromValue(workspace.id);
        dualPane.performCommand(command);
        Testing::settle();
        // The panes that the workspace replaced are deleted through deferred events, which are
        // delivered here before the tabs are read.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(dualPane.leftTabs()->panes().size(), 1);
        EXPECT_EQ(tagOf(dualPane.leftTabs()->panes().at(0)), QStringLiteral("Red"));
    }
    // The shared pointer refers to the index local to this test, so it is cleared before that
    // index is destroyed. The controller is gone by then, as its scope has ended.
    SharedFolderIndex::set(nullptr);
}

TEST_F(DualPaneTest, OpenRequestsPlaceTheirTabs)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0])}, 0});
    store(PaneSide::right, PaneTabsState{{local(folders[1])}, 0});
    const QString file = folder.write(QStringLiteral("c/notes.txt"), "x");
    auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };

    DualPaneViewController dualPane;
    // Side by side puts the first folder on the left and the rest on the right: c joins a, while d
    // and e join b.
    dualPane.open(
        OpenRequest{{url(folders[2]), url(folders[3]), url(folders[4])}, OpenRequest::Placement::sideBySide});
    EXPECT_EQ(names(dualPane.leftTabs()), (QStringList{"a", "c"}));
    EXPECT_EQ(names(dualPane.rightTabs()), (QStringList{"b", "d", "e"}));
    EXPECT_EQ(dualPane.activeTabs(), dualPane.leftTabs());

    // A file opens its folder, with the file to be selected.
    dualPane.open(OpenRequest{{url(file)}, OpenRequest::Placement::activePane});
    auto* opened = dualPane.leftTabs()->selectedPane();
    EXPECT_EQ(opened->history().currentPath, folders[2]);
    EXPECT_EQ(opened->pathsToSelectAfterReload(), QSet<QString>{file});
    // Folder c gets a second tab although one is already open on this side.
    EXPECT_EQ(names(dualPane.leftTabs()), (QStringList{"a", "c", "c"}));

    // The other side: shown again when hidden, and filled while the active side stays as it was.
    dualPane.rightTabs()->hide();
    dualPane.open(OpenRequest{{url(folders[5])}, OpenRequest::Placement::otherPane});
    EXPECT_FALSE(dualPane.rightTabs()->isHidden());
    EXPECT_EQ(names(dualPane.rightTabs()).last(), QStringLiteral("f"));
    EXPECT_EQ(dualPane.rightTabs()->selectedPane()->history().currentPath, folders[5]);
}

TEST_F(DualPaneTest, AServerUrlWithoutASavedServerIsNamedAndTheRestStillOpens)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0])}, 0});
    // A folder that exists: a pane shows a missing one's listing error as a sheet of its own.
    store(PaneSide::right, PaneTabsState{{local(folders[2])}, 0});
    auto shown = showDualPane();
    // The address without a saved server comes first, so b opening after it shows that one failure
    // does not stop the others.
    shown->dualPane->open(
        OpenRequest{{QUrl(QStringLiteral("sftp://me@host:2222/srv")), QUrl::fromLocalFile(folders[1])},
                    OpenRequest::Placement::activePane});
    auto* alert = Testing::shownAlert(&shown->window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("No saved server matches “sftp://me@host:2222/srv”"));
    EXPECT_EQ(
        alert->informativeText(),
        QStringLiteral(
            "Connect to it once with Go ▸ Connect to Server…, with “Add to sidebar” on, then try again."));
    EXPECT_EQ(names(shown->dualPane->leftTabs()), (QStringList{"a", "b"}));
    Testing::answer(alert, QStringLiteral("OK"));
}

TEST_F(DualPaneTest, OpeningAWorkspaceReplacesBothSides)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0]), local(folders[1])}, 0});
    store(PaneSide::right, PaneTabsState{{local(folders[2])}, 0});
    // The left state asks for index 7 of three tabs, which has to end as index 2. Its last tab
    // also carries a view mode, to show that modes come along.
    const Workspace workspace{
        QUuid::createUuid(), QStringLiteral("Site"),
        PaneTabsState{{local(folders[3]), local(folders[4]), local(folders[5], FileViewMode::icons)}, 7},
        PaneTabsState{{local(folders[0])}, 0}};
    WorkspaceStore::shared().save(workspace);

    DualPaneViewController dualPane;
    // A QPointer turns null when its object is deleted, which shows below that the old tabs are
    // destroyed and not just removed.
    QPointer<PaneViewController> old = dualPane.leftTabs()->panes().at(0);
    Command command;
    command.id = WindowCommands::openWorkspace;
    command.representedObject = QVariant::fromValue(workspace.id);
    ASSERT_TRUE(dualPane.respondsToCommand(command.id));
    dualPane.performCommand(command);
    Testing::settle();
    // Without this the replaced panes would still be waiting for deletion, and the old pointer
    // would not be null yet.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(names(dualPane.leftTabs()), (QStringList{"d", "e", "f"}));
    EXPECT_EQ(dualPane.leftTabs()->selectedIndex(), 2);
    EXPECT_EQ(dualPane.leftTabs()->selectedPane()->viewMode(), FileViewMode::icons);
    EXPECT_EQ(names(dualPane.rightTabs()), QStringList{"a"});
    EXPECT_EQ(dualPane.activeTabs(), dualPane.rightTabs());
    EXPECT_TRUE(old.isNull());

    // An unknown identifier opens nothing.
    command.representedObject = QVariant::fromValue(QUuid::createUuid());
    dualPane.performCommand(command);
    EXPECT_EQ(names(dualPane.leftTabs()), (QStringList{"d", "e", "f"}));
}

TEST_F(DualPaneTest, SavingAWorkspaceAsksForANameAndForReplacing)
{
    store(PaneSide::left, PaneTabsState{{local(folders[0])}, 0});
    store(PaneSide::right, PaneTabsState{{local(folders[1])}, 0});
    // With this one and Taxes the store holds two workspaces, and the name offered for the next is
    // “Workspace 3”.
    WorkspaceStore::shared().save(Workspace{QUuid::createUuid(), QStringLiteral("One"), {}, {}});
    const Workspace taxes{
        QUuid::createUuid(), QStringLiteral("Taxes"), PaneTabsState{{local(folders[5])}, 0}, {}};
    WorkspaceStore::shared().save(taxes);
    auto shown = showDualPane();
    // Searches the window on each call, because every save opens a new dialog.
    auto nameDialog = [&] { return shown->window.findChild<WorkspaceNameDialog*>(); };

    // Returns while the dialog is still open, so the test can fill it in and accept it.
    shown->dualPane->savedState().saveWorkspace();
    ASSERT_NE(nameDialog(), nullptr);
    EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("Workspace 3"));
    EXPECT_EQ(nameDialog()->nameField()->placeholderText(), QStringLiteral("Name"));
    // Only spaces: nothing is left once they are trimmed, so accepting saves nothing and the store
    // keeps its two workspaces.
    nameDialog()->nameField()->setText(QStringLiteral("   "));
    nameDialog()->accept();
    Testing::settle();
    // Deletes the closed dialog, so the next search finds the new one and not this one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WorkspaceStore::shared().workspaces().size(), 2);

    shown->dualPane->savedState().saveWorkspace();
    ASSERT_NE(nameDialog(), nullptr);
    // Trimmed to “taxes”, which matches the stored “Taxes” despite the capital, so the question
    // about replacing follows.
    nameDialog()->nameField()->setText(QStringLiteral("  taxes "));
    nameDialog()->accept();
    Testing::settle();
    auto* replace = Testing::shownAlert(&shown->window);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->text(), QStringLiteral("Replace the workspace “taxes”?"));
    Testing::answer(replace, QStringLiteral("Replace"));
    ASSERT_EQ(WorkspaceStore::shared().workspaces().size(), 2);
    // Replacing keeps the workspace's identifier and its second position but takes the newly typed
    // spelling and the present tabs: the left goes from f to a, and the right, empty before, gets
    // b.
    const auto replaced = WorkspaceStore::shared().workspaces().at(1);
    EXPECT_EQ(replaced.id, taxes.id);
    EXPECT_EQ(replaced.name, QStringLiteral("taxes"));
    EXPECT_EQ(replaced.left.tabs.first().path, folders[0]);
    EXPECT_EQ(replaced.right.tabs.first().path, folders[1]);
}
