/*
 * Checks what a pane does with a listing once it has it: selecting, filtering, sorting, hiding dot
 * files, looking up content types and writing the status line. Most tests give the pane a made-up
 * listing through startAt, act on the pane or its selection model, and compare the rows with the
 * order expected. The rows and the listing behind them are looked at separately, because sorting
 * and filtering must change the rows without touching the listing. Sorts of large folders, content
 * types and free space land later from workers, so those tests wait for the result, and use settle
 * to show that nothing more comes.
 */
#include "PaneFixture.h"

#include "PaneCommands.h"

#include "ContentTypeLoader.h"
#include "FileListModel.h"
#include "FileSystemChange.h"
#include "NotificationCenter.h"
#include "PaneMenuQueries.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

class PaneRowsTest : public PaneFixture {};

// Makes files numbered from zero, padded to at least three digits: index 7 gives "file007" and
// index 1000 gives "file1000". The names have no extension, which the content type tests depend
// on.
QList<FileItem> numberedFiles(const QString& folder, int count,
                              const QString& prefix = QStringLiteral("file"))
{
    QList<FileItem> items;
    for (int index = 0; index < count; ++index)
        items.append(fileItem(QStringLiteral("%1/%2%3").arg(folder, prefix).arg(index, 3, 10, QChar(u'0'))));
    return items;
}

} // namespace

TEST_F(PaneRowsTest, StatusCountsItemsSelectionAndFreeSpace)
{
    // The status line uses decimal units, so 2,500,000,000 bytes read as 2.5 GB.
    provider->setCapacity(2'500'000'000);
    startAt("/one", {fileItem("/one/only")});
    // The free space is looked up apart from the listing and may come after it, so the status text
    // is complete only after this wait.
    ASSERT_TRUE(waitUntil([this] { return pane->availableSpaceInBytes().has_value(); }));
    EXPECT_EQ(pane->status().text, QStringLiteral("1 item, 2.5 GB available"));

    pane->navigate("/many", NavigationIntent::visit());
    answer("/many", numberedFiles("/many", 250));
    ASSERT_TRUE(waitUntil([this] { return pane->availableSpaceInBytes().has_value(); }));
    pane->selectRows({3, 4, 5});
    EXPECT_EQ(pane->status().text, QStringLiteral("3 of 250 items selected, 2.5 GB available"));
}

// The selection is kept as one range per run of adjacent rows, whoever made it: the pane's own commands or
// the views' gestures (adding, toggling and taking away rows), and the rows, count and items follow it.
TEST_F(PaneRowsTest, TheSelectionIsRunsOfRowsWhoeverMadeIt)
{
    startAt("/sel", numberedFiles("/sel", 20));
    // Unordered, with 3 given twice and two rows that do not exist among the 20. What remains is 3
    // to 5, 7 and 9: five rows in three ranges.
    pane->selectRows({7, 3, 4, 5, 3, 9, 42, -1});
    EXPECT_EQ(pane->selectionModel().selection().size(), 3);
    EXPECT_EQ(pane->selectedRows(), (QList<int>{3, 4, 5, 7, 9}));
    EXPECT_EQ(pane->selectedCount(), 5);
    EXPECT_EQ(pane->status().text, QStringLiteral("5 of 20 items selected"));
    // Inverting an empty selection of 20 rows gives rows 0 to 19.
    pane->selectRows(PaneMenuQueries::invertedRows({}, 20));
    EXPECT_EQ(pane->selectionModel().selection().size(), 1) << "Select All is one range";
    EXPECT_EQ(pane->selectedCount(), 20);

    auto& selection = pane->selectionModel();
    // The range spans column 0 alone. The Rows flag added below widens it to whole rows, as a
    // gesture in a view does.
    const auto rows = [this](int top, int bottom) {
        return QItemSelection(pane->model().index(top, 0), pane->model().index(bottom, 0));
    };
    const auto flags = [](QItemSelectionModel::SelectionFlags command) {
        return command | QItemSelectionModel::Rows;
    };
    struct Gesture {
        const char* name;
        QItemSelection rows;
        QItemSelectionModel::SelectionFlags command;
        QList<int> expected;
    };
    // The gestures build on one another, so their order matters. Rows 2 to 6 lose row 4 to the
    // first toggle and gain row 10 from the second. The band from 5 to 11 adds what is missing
    // without toggling 5, 6 or 10 off, and the last band takes away everything up to row 6.
    const Gesture gestures[] = {
        {"a click", rows(2, 2), QItemSelectionModel::ClearAndSelect, {2}},
        {"a shift click below", rows(2, 6), QItemSelectionModel::ClearAndSelect, {2, 3, 4, 5, 6}},
        {"a control click inside", rows(4, 4), QItemSelectionModel::Toggle, {2, 3, 5, 6}},
        {"a control click outside", rows(10, 10), QItemSelectionModel::Toggle, {2, 3, 5, 6, 10}},
        {"an overlapping band", rows(5, 11), QItemSelectionModel::Select, {2, 3, 5, 6, 7, 8, 9, 10, 11}},
        {"a band taken away", rows(0, 6), QItemSelectionModel::Deselect, {7, 8, 9, 10, 11}},
    };
    for (const auto& gesture : gestures) {
        selection.select(gesture.rows, flags(gesture.command));
        EXPECT_EQ(pane->selectedRows(), gesture.expected) << gesture.name;
        EXPECT_EQ(pane->selectedCount(), gesture.expected.size()) << gesture.name;
        // Compared as lists, so the selected items also have to come in row order, not in the
        // order in which they were selected.
        QStringList paths;
        for (const auto& item : pane->selectedItems())
            paths.append(item.path);
        QStringList expectedPaths;
        for (const int row : gesture.expected)
            expectedPaths.append(pane->items().at(row).path);
        EXPECT_EQ(paths, expectedPaths) << gesture.name;
    }
}

// The selected items are worked out once per change, and a change of the rows is one: a refresh that brings
// new facts of the same files shows them in the selection.
TEST_F(PaneRowsTest, TheSelectedItemsFollowANewListingOfTheSameFiles)
{
    startAt("/same", {fileItem("/same/a", 1), fileItem("/same/b", 2)});
    pane->selectRows({0, 1});
    ASSERT_EQ(pane->selectedItems().first().sizeInBytes, 1);
    pane->navigate("/same", NavigationIntent::reload());
    // Same paths and same rows, with new sizes. The selection looks unchanged from outside, so
    // selected items remembered from before would still show 1 and 2.
    answer("/same", {fileItem("/same/a", 100), fileItem("/same/b", 200)});
    ASSERT_EQ(pane->selectedCount(), 2);
    EXPECT_EQ(pane->selectedItems().first().sizeInBytes, 100);
    EXPECT_EQ(pane->selectedItems().last().sizeInBytes, 200);
}

TEST_F(PaneRowsTest, FilterNarrowsRowsAndTheStatusCountsMatches)
{
    // 116 plain files, four with "resume" in some spelling and two hidden ones make 122 items, of
    // which 120 are shown.
    QList<FileItem> items = numberedFiles("/f", 116);
    items += {fileItem("/f/Résumé one"), fileItem("/f/resume two"), fileItem("/f/RESUME three"),
              fileItem("/f/my resume")};
    items += {fileItem("/f/.hidden resume"), fileItem("/f/.other")};
    startAt("/f", items);
    EXPECT_EQ(pane->items().size(), 120);

    // The spaces around the word are dropped, and neither case nor accents count, so "Résumé one"
    // and "RESUME three" match. The hidden file matches by name but stays out, which leaves 4.
    pane->setFilterQuery(QStringLiteral("  resume "));
    pane->updateFilter();
    EXPECT_EQ(pane->filterText(), QStringLiteral("resume"));
    EXPECT_EQ(pane->items().size(), 4);
    EXPECT_EQ(pane->status().text, QStringLiteral("4 of 120 items match"));
    pane->selectRows({0, 1});
    EXPECT_EQ(pane->status().text, QStringLiteral("2 selected, 4 of 120 items match"));

    // Escape in the filter field empties it and tells the toolbar.
    int filterNotices = 0;
    // Observes the notification for this pane alone. The center is shared and outlives the test,
    // so the observer is disconnected at the end, before the counter it refers to is gone.
    const auto observer = NotificationCenter::shared().observe(Notifications::paneFilterDidChange, pane.get(),
                                                               [&](const Notification&) { ++filterNotices; });
    EXPECT_TRUE(pane->handleFilterFieldCommand(FilterFieldCommand::cancelOperation));
    EXPECT_EQ(filterNotices, 1);
    EXPECT_TRUE(pane->filterQuery().isEmpty());
    EXPECT_EQ(pane->items().size(), 120);
    // The two rows selected under the filter are still selected among all 120.
    EXPECT_EQ(pane->selectedPaths().size(), 2);
    // False tells the field that the pane did not use the key.
    EXPECT_FALSE(pane->handleFilterFieldCommand(FilterFieldCommand::other));
    QObject::disconnect(observer);
}

TEST_F(PaneRowsTest, ToggleHiddenFilesKeepsTheSelectionAndStoresTheSetting)
{
    startAt("/h", {fileItem("/h/.dot"), fileItem("/h/b"), fileItem("/h/c")});
    EXPECT_EQ(rowPaths(), (QStringList{"/h/b", "/h/c"}));
    pane->selectItem("/h/c");
    int changes = 0;
    QObject::connect(pane.get(), &PaneController::hiddenFilesChanged, [&] { ++changes; });

    send(Command{C::toggleHiddenFiles});
    // The hidden file moves in at row 0 and pushes the others down, so the selection has to follow
    // the path of "c", not its old row number.
    EXPECT_EQ(rowPaths(), (QStringList{"/h/.dot", "/h/b", "/h/c"}));
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/h/c"});
    EXPECT_EQ(defaults.boolean("ShowsHiddenFiles"), true);
    EXPECT_EQ(changes, 1);

    // Panes made later start with the stored setting.
    PaneController later(provider, "/h", FileViewMode::list,
                         PaneServices{&defaults, &viewOptions, &recentFolders});
    EXPECT_TRUE(later.showsHiddenFiles());
}

TEST_F(PaneRowsTest, HeaderClicksSortAndAreRememberedPerFolder)
{
    QList<FileItem> items{fileItem("/s/b", 10), fileItem("/s/a", 30), folderItem("/s/z"),
                          fileItem("/s/c", 20)};
    startAt("/s", items);
    // The folder comes first although its name sorts last. It stays there in both directions of
    // the size order below.
    EXPECT_EQ(rowPaths(), (QStringList{"/s/z", "/s/a", "/s/b", "/s/c"}));
    pane->selectItem("/s/b");
    QList<int> scrolled;
    QObject::connect(pane.get(), &PaneController::scrollToRowRequested,
                     [&](int row) { scrolled.append(row); });

    // A first click on another column sorts ascending: 10, 20, 30 for "b", "c" and "a". The
    // selected "b" lands on row 1, behind the folder, and the pane asks to scroll there.
    pane->sorting().headerClicked(ListColumn::size);
    EXPECT_EQ(rowPaths(), (QStringList{"/s/z", "/s/b", "/s/c", "/s/a"}));
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/s/b"});
    EXPECT_EQ(scrolled, QList<int>{1});
    // A second click on the same column turns the direction round, and the new order is stored for
    // the folder.
    pane->sorting().headerClicked(ListColumn::size);
    EXPECT_EQ(rowPaths(), (QStringList{"/s/z", "/s/a", "/s/c", "/s/b"}));
    EXPECT_EQ(viewOptions.sortOrder("/s", provider->id()), (FileSortOrder{FileSortField::size, false}));

    // Headers that do not sort change nothing.
    pane->sorting().headerClicked(ListColumn::kind);
    pane->sorting().headerClicked(ListColumn::location);
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::size, false}));

    // Back to name ascending removes the folder's entry.
    pane->sorting().headerClicked(ListColumn::name);
    EXPECT_EQ(pane->sortOrder(), FileSortOrder::standard());
    EXPECT_FALSE(viewOptions.entry("/s", provider->id()));
}

TEST_F(PaneRowsTest, ALargeFolderIsSortedOffTheMainThreadKeepingTheSelection)
{
    // 100,000 names: the header click returns before the rows change, and the sorted rows land later.
    const auto items = numberedFiles("/big", 100'000, QStringLiteral("n"));
    startAt("/big", items);
    ASSERT_EQ(rowPaths().first(), QStringLiteral("/big/n000"));
    pane->selectItem("/big/n123");
    QList<int> scrolled;
    QObject::connect(pane.get(), &PaneController::scrollToRowRequested,
                     [&](int row) { scrolled.append(row); });

    pane->sorting().headerClicked(ListColumn::name);
    // The order changes at once while the rows still show the old one. It is therefore no sign
    // that a sort has landed, and the waits below look at the rows instead.
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::name, false}));
    EXPECT_EQ(rowPaths().first(), QStringLiteral("/big/n000")) << "sorted on the main thread";
    ASSERT_TRUE(waitUntil([&] { return rowPaths().first() == QStringLiteral("/big/n99999"); }));
    EXPECT_EQ(rowPaths().last(), QStringLiteral("/big/n000"));
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/big/n123"});
    // Numbers within names compare by value, so "n123" is row 123 ascending and row 100,000 - 1 -
    // 123 = 99,876 descending. The selection follows it there with one request to scroll.
    EXPECT_EQ(scrolled, QList<int>{100'000 - 1 - 123});

    // A sort overtaken by a newer one never lands.
    pane->sorting().headerClicked(ListColumn::name);
    pane->sorting().headerClicked(ListColumn::size);
    // The selected file leaves row 99,876 as soon as a new order is in the rows.
    ASSERT_TRUE(waitUntil([&] { return pane->selectedRows() != QList<int>{100'000 - 1 - 123}; }));
    ASSERT_TRUE(settle()); // both sorts have ended and landed
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::size, true}));
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/big/n123"});
}

TEST_F(PaneRowsTest, SortsAndTheHiddenToggleReorderTheRowsButNotTheListing)
{
    // The provider lists in reverse name order; 2,500 items sort on a worker, 4 on the main thread.
    for (const int count : {4, 2500}) {
        // The listing holds the highest number first and the hidden file last. For a count of 4
        // that is "file003" down to "file000", then ".hidden".
        QList<FileItem> items = numberedFiles("/o", count);
        std::reverse(items.begin(), items.end());
        items.append(fileItem("/o/.hidden"));
        QStringList listed;
        for (const auto& item : items)
            listed.append(item.path);
        // The names without the hidden file, turned round into ascending order: what the rows
        // should show before the first click.
        QStringList byName = listed.mid(0, count);
        std::reverse(byName.begin(), byName.end());
        const auto listingPaths = [this] {
            QStringList paths;
            for (const auto& item : pane->loadedItems())
                paths.append(item.path);
            return paths;
        };

        startAt("/o", items);
        EXPECT_EQ(rowPaths(), byName) << count;
        EXPECT_EQ(listingPaths(), listed) << count;

        // The order was name ascending, so this click makes it descending. The first row is then
        // the first item listed, which holds the highest number.
        pane->sorting().headerClicked(ListColumn::name);
        ASSERT_TRUE(waitUntil([&] { return rowPaths().first() == listed.first(); })) << count;
        EXPECT_EQ(listingPaths(), listed) << count;

        // In descending order the hidden file belongs at the end. The next click turns the order
        // round and brings it to row 0, with the other names behind it.
        pane->setShowsHiddenFiles(true);
        EXPECT_EQ(rowPaths().size(), count + 1) << count;
        EXPECT_EQ(rowPaths().last(), QStringLiteral("/o/.hidden")) << count;
        EXPECT_EQ(listingPaths(), listed) << count;
        pane->sorting().headerClicked(ListColumn::name);
        ASSERT_TRUE(waitUntil([&] { return rowPaths().first() == QStringLiteral("/o/.hidden"); })) << count;
        EXPECT_EQ(rowPaths().mid(1), byName) << count;
        EXPECT_EQ(listingPaths(), listed) << count;

        // The setting is stored and would reach the next round's pane, whose first rows must not
        // contain the hidden file. The sort order is already back at name ascending, the standard
        // one.
        pane->setShowsHiddenFiles(false);
        pane->tearDown();
        pane.reset();
    }
}

TEST_F(PaneRowsTest, ArrangeByKeepsTheDirectionAndUnknownKeysChangeNothing)
{
    startAt("/s", {fileItem("/s/a", 1), fileItem("/s/b", 2)});
    // Changes the direction of the name order. Arranging by size must then keep descending instead
    // of starting ascending, as a header click on a new column would.
    send(Command{C::sortDescending});
    send(Command{C::arrangeBy, QStringLiteral("size")});
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::size, false}));
    // None of these names a field to sort by: the key is matched with its case, a number is not a
    // key, and "kind" is a column without an order of its own.
    send(Command{C::arrangeBy, QStringLiteral("Size")});
    send(Command{C::arrangeBy, 3});
    pane->sorting().setDescriptor(PaneController::SortDescriptor{QStringLiteral("kind"), true});
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::size, false}));
}

TEST_F(PaneRowsTest, RestoringAStoredOrderNeitherStoresNorRebuilds)
{
    startAt("/s", {fileItem("/s/a", 1)});
    int resets = 0;
    QObject::connect(&pane->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    viewOptions.setSortOrder("/t", provider->id(), FileSortOrder{FileSortField::modifiedAt, true});
    // Taken after the order for "/t" is stored, so any difference found later comes from restore
    // itself.
    const auto stored = viewOptions.entries();
    pane->sorting().restore("/t");
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::modifiedAt, true}));
    EXPECT_EQ(viewOptions.entries(), stored);
    // Restoring sets the order in force and leaves the rows as they are, although they belong to
    // "/s".
    EXPECT_EQ(resets, 0);
}

TEST_F(PaneRowsTest, MeasuredFolderSizesResortOnlyWhenSortedBySize)
{
    startAt("/m", {folderItem("/m/small"), folderItem("/m/large")});
    int resets = 0;
    QObject::connect(&pane->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Sorted by name, "large" is row 0 and "small" row 1, and sizes cannot change that. The model
    // is not reset, yet the size text of row 0 already gives the new value.
    pane->setMeasuredFolderSizes({{"/m/small", 5}, {"/m/large", 500}});
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(pane->model().sizeText(pane->items().at(0)), QStringLiteral("500 bytes"));

    pane->applySortOrder(FileSortOrder{FileSortField::size, false});
    EXPECT_EQ(rowPaths(), (QStringList{"/m/large", "/m/small"}));
    // "small" now measures 5,000 against 500, so under size descending the two rows change places.
    pane->setMeasuredFolderSizes({{"/m/small", 5000}, {"/m/large", 500}});
    EXPECT_EQ(rowPaths(), (QStringList{"/m/small", "/m/large"}));
}

TEST_F(PaneRowsTest, AStatusColumnThatGoesAwayFallsBackToNameOrder)
{
    provider->statusColumnTitle = QStringLiteral("State");
    startAt("/x", {fileItem("/x/a")});
    EXPECT_FALSE(pane->isColumnHidden(ListColumn::status));
    EXPECT_EQ(pane->model().headerData(int(ListColumn::status), Qt::Horizontal).toString(),
              QStringLiteral("State"));
    pane->applySortOrder(FileSortOrder{FileSortField::status, true});
    // The provider drops its column while the pane still sorts by it. The pane finds out with the
    // next listing, so the reload has to follow.
    provider->statusColumnTitle.reset();
    pane->navigate("/x", NavigationIntent::reload());
    answer("/x", {fileItem("/x/a")});
    EXPECT_TRUE(pane->isColumnHidden(ListColumn::status));
    EXPECT_TRUE(pane->isColumnHidden(ListColumn::location));
    EXPECT_EQ(pane->sortOrder(), FileSortOrder::standard());
}

TEST_F(PaneRowsTest, ContentTypesAreAskedFourAtATimeOncePerListing)
{
    QList<FileItem> items = numberedFiles("/r", 10, QStringLiteral("README"));
    // The text file has an extension that tells its type and the folder has no content to ask
    // about. That leaves the ten README files to be requested.
    items += {fileItem("/r/notes.txt"), folderItem("/r/folder")};
    startAt("/r", items);
    // Each row is announced twice, as happens when a view draws it again. The second call must not
    // lead to a second request.
    for (int row = 0; row < pane->items().size(); ++row) {
        pane->rowWillBeShown(row);
        pane->rowWillBeShown(row);
    }
    QStringList answeredPaths;
    // Ten files at four a time: two full batches and a rest of two. A new batch starts once the
    // running one has been answered.
    for (const int batch : {4, 4, 2}) {
        ASSERT_TRUE(waitForContentTypeRequests(batch))
            << batch << " after " << answeredPaths.size() << " "
            << provider->pendingContentTypes().join(',').toStdString();
        // The batch's requests wait for their answers, so the pool cannot settle: a moment for a request
        // beyond the batch to show.
        QTest::qWait(20);
        // Held as a copy, because the answers given below change what is pending.
        const QStringList pending = provider->pendingContentTypes();
        ASSERT_EQ(pending.size(), batch);
        for (const auto& path : pending) {
            // Among the numbers 000 to 009 one path ends in 1, so "README001" is the single file
            // whose type stays unknown.
            provider->answerContentType(path, path.endsWith(u'1') ? std::nullopt
                                                                  : std::optional<QString>("text/markdown"));
            answeredPaths.append(path);
        }
    }
    ASSERT_TRUE(waitUntil([this] { return !pane->contentTypeLoader().isRunning(); }));
    EXPECT_EQ(provider->contentTypeRequests().size(), 10);
    const auto row = [this](const QString& path) { return *pane->model().rowOfPath(path); };
    EXPECT_EQ(pane->items().at(row("/r/README000")).contentType, QStringLiteral("text/markdown"));
    EXPECT_FALSE(pane->items().at(row("/r/README001")).contentType);
    // The listing keeps the provider's order, with "README000" first. In the rows the folder comes
    // before it, so the checks there look up the row by path.
    EXPECT_EQ(pane->loadedItems().at(0).contentType, QStringLiteral("text/markdown"));

    // Asked once per listing, whatever the server answered.
    pane->rowWillBeShown(row("/r/README001"));
    EXPECT_TRUE(settle()) << "a content type waits";
    EXPECT_EQ(provider->contentTypeRequests().size(), 10);
}

TEST_F(PaneRowsTest, ContentTypesReachTheRowsAndTheListingWhichStayOneList)
{
    QList<FileItem> items = numberedFiles("/r", 6, QStringLiteral("README"));
    items.append(fileItem("/r/notes.txt"));
    startAt("/r", items);
    const auto row = [this](const QString& path) { return *pane->model().rowOfPath(path); };
    // A failed ASSERT inside a lambda leaves the lambda, not the test, so the checks after a call
    // still run.
    const auto answerAll = [this](int count) {
        ASSERT_TRUE(waitForContentTypeRequests(count));
        for (const auto& path : provider->pendingContentTypes())
            provider->answerContentType(path, QStringLiteral("text/markdown"));
        ASSERT_TRUE(waitUntil([this] { return !pane->contentTypeLoader().isRunning(); }));
    };
    // Without a filter and already in order, the rows are the very list the pane keeps for the
    // folder, not a copy. Writing a type into one must not split them, or a large folder would be
    // held twice.
    ASSERT_TRUE(pane->columnListings().value("/r").isSharedWith(pane->items()));
    QSignalSpy changedRows(&pane->model(), &QAbstractItemModel::dataChanged);
    pane->rowWillBeShown(row("/r/README001"));
    pane->rowWillBeShown(row("/r/README004"));
    answerAll(2);
    // Collects the first row of each change as a set, so several signals for one row count once.
    // Rows whose type did not arrive must not be redrawn.
    QSet<int> redrawn;
    for (const QList<QVariant>& change : changedRows)
        redrawn.insert(change.at(0).value<QModelIndex>().row());
    EXPECT_EQ(redrawn, (QSet<int>{row("/r/README001"), row("/r/README004")}));
    for (const QString path : {"/r/README001", "/r/README004"})
        EXPECT_EQ(pane->items().at(row(path)).contentType, QStringLiteral("text/markdown"));
    EXPECT_FALSE(pane->items().at(row("/r/README000")).contentType);
    // The rows and the folder's kept listing are still the one listing, which holds the types.
    EXPECT_TRUE(pane->columnListings().value("/r").isSharedWith(pane->items()));
    EXPECT_EQ(pane->columnListings().value("/r").at(row("/r/README004")).contentType,
              QStringLiteral("text/markdown"));

    // Rows of a filter are a list of their own: both it and the listing take the types.
    pane->setFilterQuery(QStringLiteral("README00"));
    pane->updateFilter();
    ASSERT_EQ(pane->items().size(), 6);
    pane->rowWillBeShown(row("/r/README002"));
    answerAll(1);
    EXPECT_EQ(pane->items().at(row("/r/README002")).contentType, QStringLiteral("text/markdown"));
    EXPECT_TRUE(pane->handleFilterFieldCommand(FilterFieldCommand::cancelOperation));
    ASSERT_EQ(pane->items().size(), 7);
    // "README002" got its type while the filter was on. It shows here because the type was written
    // to the listing as well, from which the full rows are made again.
    for (const QString path : {"/r/README001", "/r/README002", "/r/README004"})
        EXPECT_EQ(pane->items().at(row(path)).contentType, QStringLiteral("text/markdown"))
            << path.toStdString();
}

TEST_F(PaneRowsTest, ANewListingDropsTheAnswersOfTheRunningBatch)
{
    startAt("/r", numberedFiles("/r", 2, QStringLiteral("README")));
    pane->rowWillBeShown(0);
    ASSERT_TRUE(waitForContentTypeRequests(1));
    // The reload comes while the request for the first row is open and never answered. The new
    // listing has the same paths, so a late result could otherwise land on a matching row.
    pane->navigate("/r", NavigationIntent::reload());
    answer("/r", numberedFiles("/r", 2, QStringLiteral("README")));
    // The batch's request was cancelled with it, and has ended once the pool settles.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(pane->contentTypeLoader().isRunning());
    EXPECT_FALSE(pane->items().at(0).contentType);
}

TEST_F(PaneRowsTest, LocalFilesNeverStartTheLoader)
{
    // Replaced before startAt, which builds the pane with the provider set at that time. The
    // second argument makes it count as local, and the names are of the kind that a remote
    // provider is asked about.
    provider = std::make_shared<DeferredProvider>(QStringLiteral("disk"), true);
    startAt("/l", numberedFiles("/l", 3, QStringLiteral("README")));
    for (int row = 0; row < 3; ++row)
        pane->rowWillBeShown(row);
    EXPECT_FALSE(pane->contentTypeLoader().isRunning());
    EXPECT_TRUE(provider->contentTypeRequests().isEmpty());
}

TEST_F(PaneRowsTest, FilterFieldMovesTheFocusIntoTheListSelectingTheFirstRow)
{
    startAt("/f", numberedFiles("/f", 3));
    int focusRequests = 0;
    QObject::connect(pane.get(), &PaneController::focusFileViewRequested, [&] { ++focusRequests; });
    // With nothing selected the first row is taken. The Return key below finds row 2 selected and
    // leaves it so; both keys ask for the focus.
    EXPECT_TRUE(pane->handleFilterFieldCommand(FilterFieldCommand::moveDown));
    EXPECT_EQ(pane->selectedRows(), QList<int>{0});
    pane->selectRows({2});
    EXPECT_TRUE(pane->handleFilterFieldCommand(FilterFieldCommand::insertNewline));
    EXPECT_EQ(pane->selectedRows(), QList<int>{2});
    EXPECT_EQ(focusRequests, 2);
}

TEST_F(PaneRowsTest, EscapeClearsTheFilterOnlyWhenThereIsOne)
{
    startAt("/f", numberedFiles("/f", 3));
    int notices = 0;
    const auto observer = NotificationCenter::shared().observe(Notifications::paneFilterDidChange, pane.get(),
                                                               [&](const Notification&) { ++notices; });
    // Without a filter there is nothing to clear, so the toolbar must not be told of a change.
    send(Command{C::dismissQuickLookOrFilter});
    EXPECT_EQ(notices, 0);
    send(Command{C::filterFromToolbar, {}, 0, std::nullopt, QStringLiteral("file001")});
    EXPECT_EQ(pane->items().size(), 1);
    send(Command{C::dismissQuickLookOrFilter});
    // Still one notice after two changes: a filter that came from the toolbar is not reported back
    // to it, while clearing it with Escape is.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(pane->items().size(), 3);
    QObject::disconnect(observer);
}

TEST_F(PaneRowsTest, FreeSpaceRefreshesOnlyForVisibleWritableLocalFolders)
{
    provider = std::make_shared<DeferredProvider>(QStringLiteral("disk"), true);
    provider->setCapacity(1000);
    startAt("/v", {});
    ASSERT_TRUE(waitUntil([this] { return pane->availableSpaceInBytes() == 1000; }));
    provider->setCapacity(2000);

    bool visible = false;
    pane->isVisibleOnScreen = [&] { return visible; };
    // Calls the timer's handler directly, so the test does not depend on the timer's interval. The
    // pane is not visible, and the old 1,000 must stay.
    pane->statusLine().availableSpaceTimerDidFire();
    ASSERT_TRUE(settle()); // a look at the free space runs on the pool
    EXPECT_EQ(pane->availableSpaceInBytes(), 1000);

    visible = true;
    pane->statusLine().availableSpaceTimerDidFire();
    ASSERT_TRUE(waitUntil([this] { return pane->availableSpaceInBytes() == 2000; }));
    EXPECT_EQ(pane->status().text, QStringLiteral("0 items, 2 KB available"));

    // A text shown for a while (a checksum's outcome) outlasts a change of the free space, which the
    // next status of the pane's own shows.
    pane->statusLine().showText(QStringLiteral("Copied the MD5 of “a”"));
    provider->setCapacity(3000);
    pane->statusLine().availableSpaceTimerDidFire();
    ASSERT_TRUE(waitUntil([this] { return pane->availableSpaceInBytes() == 3000; }));
    EXPECT_EQ(pane->status().text, QStringLiteral("Copied the MD5 of “a”"));
    // Writes the pane's own status again. It replaces the passing text and uses the 3,000 bytes
    // read in the meantime.
    pane->statusLine().update();
    EXPECT_EQ(pane->status().text, QStringLiteral("0 items, 3 KB available"));

    // A provider that cannot tell leaves the free space out.
    provider->setCapacity(std::nullopt);
    pane->statusLine().availableSpaceTimerDidFire();
    ASSERT_TRUE(waitUntil([this] { return !pane->availableSpaceInBytes(); }));
    EXPECT_EQ(pane->status().text, QStringLiteral("0 items"));
}

TEST_F(PaneRowsTest, TheVolumeFormatIsItsTypeInCapitals)
{
    // The format depends on the machine's file system, so no particular name is expected: it must
    // be there, not be empty and hold no small letters.
    const auto format = PaneStatusLine::volumeFormatName(settingsFolder.path());
    ASSERT_TRUE(format);
    EXPECT_FALSE(format->isEmpty());
    EXPECT_EQ(*format, format->toUpper());
}
