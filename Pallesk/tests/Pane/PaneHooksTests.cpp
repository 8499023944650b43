// What command sets add to a pane through its hook lists: open-item handlers and listing decorators.
#include "PaneFixture.h"

#include "HookList.h"

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using PaneHooksTest = PaneFixture;

const QList<FileItem> startItems{folderItem("/start/a"), fileItem("/start/b.txt"), fileItem("/start/c.txt")};

QStringList shownNames(const QList<FileItem>& items)
{
    QStringList names;
    for (const auto& item : items)
        names.append(item.shownName());
    return names;
}

} // namespace

TEST_F(PaneHooksTest, TheFirstOpenItemHandlerThatTakesTheItemOpensItUntilItsRegistrationEnds)
{
    startAt("/start", startItems);
    QStringList asked;
    auto declining = pane->openItemHandlers.add([&](const FileItem& item) {
        asked.append("declining " + item.path);
        return false;
    });
    auto taking = pane->openItemHandlers.add([&](const FileItem& item) {
        asked.append("taking " + item.path);
        return item.isFolder();
    });
    auto after = pane->openItemHandlers.add([&](const FileItem& item) {
        asked.append("after " + item.path);
        return true;
    });

    pane->selectItem("/start/a");
    pane->openSelectedItems();
    EXPECT_EQ(asked, (QStringList{"declining /start/a", "taking /start/a"}));
    EXPECT_FALSE(pane->isLoading()) << "the handler opened the folder: the pane stays";

    // Several selected items are never handed to a handler.
    asked.clear();
    pane->selectRows({1, 2});
    pane->openSelectedItems();
    EXPECT_TRUE(asked.isEmpty());

    // Without its handlers the folder is entered as usual.
    taking.reset();
    after = {};
    declining = {};
    pane->selectItem("/start/a");
    pane->openSelectedItems();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(waitForListing("/start/a"));
}

TEST_F(PaneHooksTest, ListingDecoratorsShapeEveryListingInTurnUntilTheirRegistrationsEnd)
{
    makePane("/start");
    auto naming = pane->listingDecorators.add([](QList<FileItem> items, const QString& folder) {
        for (auto& item : items) {
            if (folder == u"/start" && item.name == u"c.txt")
                item.displayName = QStringLiteral("Third");
        }
        return items;
    });
    auto marking = pane->listingDecorators.add([](QList<FileItem> items, const QString&) {
        for (auto& item : items) {
            if (item.displayName)
                item.displayName = *item.displayName + u'!';
        }
        return items;
    });
    pane->start();
    answer("/start", startItems);
    EXPECT_EQ(shownNames(pane->items()), (QStringList{"a", "b.txt", "Third!"}));
    // A column's listing gets the names the pane's own listings get.
    EXPECT_EQ(shownNames(pane->decoratedListing(startItems, "/start")),
              (QStringList{"a", "b.txt", "Third!"}));
    EXPECT_EQ(shownNames(pane->decoratedListing(startItems, "/elsewhere")),
              (QStringList{"a", "b.txt", "c.txt"}));

    naming.reset();
    marking.reset();
    pane->navigate("/start", NavigationIntent::reload());
    answer("/start", startItems);
    EXPECT_EQ(shownNames(pane->items()), (QStringList{"a", "b.txt", "c.txt"}));
}

TEST(HookListTest, ARegistrationTakesItsHookOutWhenItEndsOrIsReplacedAndMayOutliveItsList)
{
    auto list = std::make_unique<HookList<int()>>();
    auto one = list->add([] { return 1; });
    auto two = list->add([] { return 2; });
    auto values = [&] {
        QList<int> answered;
        for (const auto& hook : list->hooks())
            answered.append(hook());
        return answered;
    };
    EXPECT_EQ(values(), (QList<int>{1, 2}));

    // Moved, a registration still holds its hook; replaced, the hook it held goes.
    HookList<int()>::Registration kept = std::move(one);
    EXPECT_EQ(values(), (QList<int>{1, 2}));
    kept = list->add([] { return 3; });
    EXPECT_EQ(values(), (QList<int>{2, 3}));
    two.reset();
    EXPECT_EQ(values(), (QList<int>{3}));

    // The list may go first (a pane torn down before the command sets that hooked into it).
    list.reset();
    kept.reset();
}
