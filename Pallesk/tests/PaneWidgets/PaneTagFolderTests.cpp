// A tag's folder opened from the sidebar, then a folder of this computer in the same tab.
#include "WindowScene.h"

#include "BrowserSplitViewController.h"
#include "FolderIndex.h"
#include "PaneSearchBar.h"
#include "PathControl.h"
#include "SharedFolderIndex.h"
#include "SidebarFavoriteStore.h"
#include "SidebarViewController.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::WindowScene;

namespace {

// Puts an index of its own behind the application's shared one and a single favourite in the
// sidebar, so the rows the test clicks are known.
class PaneTagFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The crawl is kept to a temporary folder and has its own cache folder, so it does not
        // walk the computer or read another index's cache.
        FolderIndex::Options options;
        options.roots = QStringList{indexed.path()};
        options.cacheFolder = cache.path();
        index = std::make_unique<FolderIndex>(options);
        // The spy is made before start(), so it cannot miss the signal of a crawl that ends
        // quickly.
        QSignalSpy finished(index.get(), &FolderIndex::crawlFinished);
        index->start();
        ASSERT_TRUE(finished.wait(30000));
        SharedFolderIndex::set(index.get());
        SidebarFavoriteStore::shared().setFavorites({SidebarFavorite::folder(scene.folder.path())});
        // The sidebar reloads on its own time: the row is there once its favourites are the new ones.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& section : sidebar().sections()) {
                    if (section.title == QStringLiteral("Favorites"))
                        return !section.locations.isEmpty() &&
                               section.locations.first().target.path == scene.folder.path();
                }
                return false;
            },
            10000));
    }
    // The shared index is handed a plain pointer while the fixture owns the object. TearDown runs
    // before the members are destroyed, so the pointer is cleared in time.
    void TearDown() override { SharedFolderIndex::set(nullptr); }

    SidebarViewController& sidebar()
    {
        return *scene.window->browserViewController()->sidebarViewController();
    }
    void click(QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        QTreeWidget* outline = sidebar().outlineView();
        // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and
        // not to the tree itself.
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(item).center());
    }
    PaneViewController& pane() { return scene.leftPane(); }
    [[nodiscard]] QStringList pathBar()
    {
        QStringList titles;
        auto* control = pane().view()->findChild<PathControl*>();
        // Buttons are read by index until there is none. Without a path control the list stays
        // empty.
        for (int index = 0; control && control->button(index); ++index)
            titles.append(control->button(index)->text());
        return titles;
    }

    // Members are destroyed from the last to the first: the window goes before the index, and the
    // index before the folders it was given.
    Testing::TemporaryFolder indexed;
    Testing::TemporaryFolder cache;
    std::unique_ptr<FolderIndex> index;
    WindowScene scene;
};

} // namespace

// After the tag, the folder is this computer's: its path bar names its folders, the search reaches its
// subfolders and the whole computer, and Back shows the tag again.
TEST_F(PaneTagFolderTest, AFolderAfterATagShowsItsPathAndSearchesEverywhere)
{
    click(sidebar().itemFor(QStringLiteral("Tags"), 0));
    // Both conditions are needed: before the navigation begins the pane may also be idle, but it
    // does not yet show a tag.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !pane().controller().isLoading() && pane().controller().isTaggedItemsRoot(); }, 30000));

    click(sidebar().itemFor(QStringLiteral("Favorites"), 0));
    ASSERT_TRUE(scene.waitForNames(pane(), {"a.txt", "b.txt", "other", "sub"}));
    ASSERT_FALSE(pathBar().isEmpty());
    // The last button carries the folder's own name, the part of its path after the last slash.
    EXPECT_EQ(pathBar().last(), scene.folder.path().section(u'/', -1));

    QTest::keyClick(pane().currentFileView(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    auto* bar = pane().view()->findChild<PaneSearchBar*>();
    // The bar is looked up as a child of the pane's view and may still be hidden then, so its
    // showing is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 30000));
    EXPECT_TRUE(bar->scopeSegment(PaneSearchScope::subfolders)->isEnabled());
    EXPECT_TRUE(bar->scopeSegment(PaneSearchScope::thisMac)->isEnabled());

    // Going back takes the newest entry of the back stack, so there has to be one.
    ASSERT_TRUE(pane().history().canGoBack());
    pane().navigate(pane().history().backStack.last(), NavigationIntent::back());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !pane().controller().isLoading() && pane().controller().isTaggedItemsRoot(); }, 30000));
}
