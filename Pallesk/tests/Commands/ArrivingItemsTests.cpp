/*
 * Checks how transfers that are writing into a shown folder appear in its pane, as fractions by
 * path and as placeholder rows. The static functions work on a given list of jobs, a provider
 * identifier and a folder. The ArrivingItems object asks a callback for the jobs at each update(),
 * compares the outcome with the previous one and signals only differences. The tests therefore
 * change the jobs in place, call update() and count the signals.
 */
#include "ArrivingItems.h"
#include "CommandsTestSupport.h"
#include "CustomTransfer.h"
#include "LocalFileSystemProvider.h"
#include "TestPaneHost.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

namespace {

// The jobs are never started: state and progress are set by hand, so each moment of a transfer can
// be shown without copying anything.
class ArrivingItemsTest : public ::testing::Test {
protected:
    // A job copying into folder of provider, writing arriving with done of total bytes.
    TransferJobPtr job(const FileSystemProviderPtr& provider, const QString& folder, Kind state,
                       const QString& arriving, qint64 done, qint64 total) const
    {
        auto made = std::make_shared<TransferJob>(
            TransferRequest{TransferKind::copy, {"/elsewhere/x"}, local, folder, provider, {}});
        made->state = state;
        made->progress.arrivingItemPath = arriving;
        made->progress.arrivingItemCompletedBytes = done;
        made->progress.arrivingItemTotalBytes = total;
        return made;
    }

    // The tests name this provider by its identifier "local". The server has another one, so equal
    // paths on the two are told apart.
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    FileSystemProviderPtr server = makeServerLikeProvider();
};

} // namespace

TEST_F(ArrivingItemsTest, OnlyRunningAndPausedTransfersIntoTheFolderCount)
{
    // An empty expected value means that the job must leave no entry at all, which is not the same
    // as a fraction of 0.
    struct Case {
        const char* name;
        TransferJobPtr job;
        std::optional<double> expected;
    };
    // The fraction is completed by total bytes, 25 of 100 giving 0.25. A total of 0 gives 0.0
    // instead of a division by zero, and 300 of 100 is held at 1.0.
    const Case cases[] = {
        {"running", job(local, "/shown", Kind::running, "/shown/a", 25, 100), 0.25},
        {"paused", job(local, "/shown", Kind::paused, "/shown/a", 50, 100), 0.5},
        {"waiting", job(local, "/shown", Kind::waiting, "/shown/a", 0, 100), std::nullopt},
        {"finished", job(local, "/shown", Kind::finished, "/shown/a", 100, 100), std::nullopt},
        {"another folder", job(local, "/other", Kind::running, "/other/a", 1, 2), std::nullopt},
        {"the same path on another provider", job(server, "/shown", Kind::running, "/shown/a", 1, 2),
         std::nullopt},
        {"an unknown size", job(local, "/shown", Kind::running, "/shown/a", 10, 0), 0.0},
        {"more than announced", job(local, "/shown", Kind::running, "/shown/a", 300, 100), 1.0},
    };
    for (const auto& c : cases) {
        const auto progress = ArrivingItems::currentProgress({c.job}, "local", "/shown");
        // The fallback of -1 lies outside the range of fractions, so a missing entry can't pass
        // for the 0.0 of an unknown size.
        if (c.expected)
            EXPECT_EQ(progress.value("/shown/a", -1), *c.expected) << c.name;
        else
            EXPECT_TRUE(progress.isEmpty()) << c.name;
    }

    // Running, in the right folder and with an arriving path: it would count in each respect if it
    // were not a custom transfer.
    CustomTransfer extraction;
    extraction.destinationFolderPath = "/shown";
    extraction.destinationProvider = local;
    auto custom = std::make_shared<TransferJob>(extraction);
    custom->state = Kind::running;
    custom->progress.arrivingItemPath = "/shown/a";
    EXPECT_TRUE(ArrivingItems::currentProgress({custom}, "local", "/shown").isEmpty()) << "custom transfers";

    const auto later =
        ArrivingItems::currentProgress({job(local, "/shown", Kind::running, "/shown/a", 1, 10),
                                        job(local, "/shown", Kind::running, "/shown/a", 9, 10)},
                                       "local", "/shown");
    EXPECT_EQ(later.value("/shown/a"), 0.9) << "a later job with the same path wins";
}

TEST_F(ArrivingItemsTest, RowsAreRefreshedOnlyWhenSomethingDiffers)
{
    TemporaryFolder folder;
    folder.write("a.bin");
    folder.write("b.bin");
    TestPaneHost host(local, folder.path());
    QList<TransferJobPtr> jobs;
    // The callback reads the list by reference, so jobs added or cleared later are seen at the
    // next update().
    ArrivingItems arriving(host, [&jobs] { return jobs; });
    QSignalSpy refreshes(&arriving, &ArrivingItems::rowsNeedRefresh);

    auto copying = job(local, folder.path(), Kind::running, folder.filePath("b.bin"), 10, 100);
    jobs.append(copying);
    arriving.update();
    ASSERT_EQ(refreshes.size(), 1);
    // The pane lists a.bin and b.bin, so b.bin is row 1. The signal's second argument tells
    // whether the set of arriving items changed or just a fraction.
    EXPECT_EQ(refreshes.at(0).at(0).value<QList<int>>(), QList<int>{1});
    EXPECT_TRUE(refreshes.at(0).at(1).toBool()) << "a new arriving item";
    EXPECT_EQ(arriving.progress(folder.filePath("b.bin")), 0.1);

    arriving.update();
    EXPECT_EQ(refreshes.size(), 1) << "nothing changed";

    // The same path goes from 0.1 to 0.6, so the row is drawn again but no item is new.
    copying->progress.arrivingItemCompletedBytes = 60;
    arriving.update();
    ASSERT_EQ(refreshes.size(), 2);
    EXPECT_FALSE(refreshes.at(1).at(1).toBool()) << "only the fraction changed";

    // The job moves on to a file without a row. Row 1 still needs drawing, or b.bin would go on
    // showing the progress of a file that no longer arrives.
    copying->progress.arrivingItemPath = folder.filePath("not listed yet");
    arriving.update();
    ASSERT_EQ(refreshes.size(), 3) << "the row that stopped arriving is drawn again";
    EXPECT_EQ(refreshes.at(2).at(0).value<QList<int>>(), QList<int>{1});

    // A cancelled job stops counting and its entry is dropped, yet that path had no row, so there
    // is nothing to refresh.
    copying->state = Kind::cancelled;
    arriving.update();
    EXPECT_EQ(refreshes.size(), 3) << "an item the pane has not listed refreshes no row";
    EXPECT_TRUE(arriving.progressByPath().isEmpty());
}

TEST_F(ArrivingItemsTest, EachArrivingItemComesAsARowOfItsOwn)
{
    auto file = job(local, "/shown", Kind::running, "/shown/film.mkv", 10, 4000);
    auto folder = job(local, "/shown", Kind::paused, "/shown/photos", 5, 900);
    folder->progress.arrivingItemIsFolder = true;
    // Zero of zero bytes: the name's leading dot makes the row hidden, and the total of 0 leaves
    // its size empty.
    auto hidden = job(local, "/shown", Kind::running, "/shown/.config", 0, 0);
    auto elsewhere = job(local, "/other", Kind::running, "/other/b", 1, 2);
    auto again = job(local, "/shown", Kind::running, "/shown/film.mkv", 20, 5000);

    const auto rows =
        ArrivingItems::currentPlaceholders({file, folder, elsewhere, hidden, again}, "local", "/shown");
    // Five jobs give three rows: the one for /other is dropped, and the two for film.mkv share a
    // row. Rows follow the order in which their paths first appear.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].path, "/shown/film.mkv");
    EXPECT_EQ(rows[0].name, "film.mkv");
    EXPECT_FALSE(rows[0].isDirectory);
    EXPECT_EQ(rows[0].sizeInBytes, 5000)
        << "a later job writing the same path wins, in the first one's place";
    EXPECT_EQ(rows[1].name, "photos");
    EXPECT_TRUE(rows[1].isFolder());
    // A folder's row shows no size, though its job announces 900 bytes.
    EXPECT_FALSE(rows[1].sizeInBytes);
    EXPECT_TRUE(rows[2].isHidden);
    EXPECT_FALSE(rows[2].sizeInBytes) << "an unknown size";
    EXPECT_FALSE(rows[0].modifiedAt) << "no date until the file is there";

    TemporaryFolder shown;
    TestPaneHost host(local, shown.path());
    file = job(local, shown.path(), Kind::running, shown.filePath("film.mkv"), 10, 4000);
    QList<TransferJobPtr> jobs{file};
    ArrivingItems arriving(host, [&jobs] { return jobs; });
    QSignalSpy changes(&arriving, &ArrivingItems::progressChanged);
    arriving.update();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(arriving.placeholders().size(), 1);
    // The fraction stays at 10 of 4000; only the kind of row changes. Comparing fractions alone
    // would miss it and leave the row drawn as a file.
    file->progress.arrivingItemIsFolder = true;
    arriving.update();
    EXPECT_EQ(changes.size(), 2) << "the placeholder changed, though no fraction did";
    // Once no job is left, the next update() must drop the placeholder too.
    jobs.clear();
    arriving.update();
    EXPECT_TRUE(arriving.placeholders().isEmpty());
}
