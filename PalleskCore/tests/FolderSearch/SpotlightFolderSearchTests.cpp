#include "SpotlightFolderSearch.h"

#include "FolderIndex.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

class SpotlightFolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Old Projects 2019", "Projects", "Photos"})
            root.makeFolder(QString::fromUtf8(name));
    }

    std::unique_ptr<FolderIndex> crawledIndex()
    {
        FolderIndex::Options options;
        options.roots = QStringList{root.path()};
        options.cacheFolder = cache.path();
        auto index = std::make_unique<FolderIndex>(options);
        QSignalSpy finished(index.get(), &FolderIndex::crawlFinished);
        index->start();
        EXPECT_TRUE(finished.wait(30000));
        return index;
    }

    TemporaryFolder root;
    TemporaryFolder cache;
};

// Records each call of a result closure.
struct Results {
    QList<QStringList> calls;
    SpotlightFolderSearch::ResultHandler handler()
    {
        return [this](const QStringList& paths) { calls.append(paths); };
    }
    bool waitForCall(int timeout = 30000)
    {
        return QTest::qWaitFor([this] { return !calls.isEmpty(); }, timeout);
    }
};

} // namespace

TEST_F(SpotlightFolderSearchTest, SplitsTheTextIntoWords)
{
    EXPECT_EQ(SpotlightFolderSearch::words(QStringLiteral("  old\tProj \u00a0 x\n")),
              (QStringList{QStringLiteral("old"), QStringLiteral("Proj"), QStringLiteral("x")}));
    EXPECT_TRUE(SpotlightFolderSearch::words(QStringLiteral(" \t ")).isEmpty());
}

TEST_F(SpotlightFolderSearchTest, OnlyTheLastOfQuickStartsRunsAfterTheDelay)
{
    auto index = crawledIndex();
    SpotlightFolderSearch search(index->contents());
    Results first;
    Results second;
    Results blank;
    QElapsedTimer sinceStart;
    search.start(QStringLiteral("photos"), first.handler());
    // The text changes a third of the delay later. No event is taken meanwhile, so the first delay cannot
    // end in between however long the machine takes: the second start must begin the wait again.
    std::this_thread::sleep_for(SpotlightFolderSearch::startDelay / 3);
    sinceStart.start();
    search.start(QStringLiteral("old proj"), second.handler());
    ASSERT_TRUE(second.waitForCall());
    EXPECT_GE(sinceStart.elapsed(), 140);
    EXPECT_EQ(second.calls, QList<QStringList>{{root.filePath("Old Projects 2019")}});
    ASSERT_TRUE(settleJobs()); // every query has answered
    EXPECT_TRUE(first.calls.isEmpty());
    EXPECT_EQ(second.calls.size(), 1) << "one call per start";

    // Another search, started with it, answers after the same delay; by then the blank one would have asked.
    SpotlightFolderSearch witness(index->contents());
    Results witnessed;
    search.start(QStringLiteral("   "), blank.handler());
    witness.start(QStringLiteral("photos"), witnessed.handler());
    ASSERT_TRUE(witnessed.waitForCall());
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(blank.calls.isEmpty()) << "a text without words schedules nothing";
}

TEST_F(SpotlightFolderSearchTest, DeliversAtMostFiveHundredPaths)
{
    for (int number = 0; number < 600; ++number)
        root.makeFolder(QStringLiteral("match %1").arg(number, 3, 10, QLatin1Char('0')));
    auto index = crawledIndex();
    SpotlightFolderSearch search(index->contents());
    Results results;
    search.start(QStringLiteral("match"), results.handler());
    ASSERT_TRUE(results.waitForCall());
    ASSERT_EQ(results.calls.first().size(), 500);
    EXPECT_EQ(results.calls.first().first(), root.filePath("match 000"));
}

TEST_F(SpotlightFolderSearchTest, StopCallsNothingInTheDelayOrWhileTheQueryWaits)
{
    FolderIndex::Options options;
    options.roots = QStringList{root.path()};
    options.cacheFolder = cache.path();
    FolderIndex index(options);
    SpotlightFolderSearch search(index.contents());
    Results delayed;
    search.start(QStringLiteral("photos"), delayed.handler());
    search.stop();

    // The index has not crawled yet, so this query waits for it on the pool; it is stopped while it waits.
    Results waiting;
    search.start(QStringLiteral("photos"), waiting.handler());
    ASSERT_TRUE(QTest::qWaitFor([] { return Jobs::pool().activeThreadCount() > 0; }, 30000))
        << "the query never began";
    search.stop();
    QSignalSpy finished(&index, &FolderIndex::crawlFinished);
    index.start();
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(settleJobs()); // the query has ended and its answer has landed
    EXPECT_TRUE(delayed.calls.isEmpty());
    EXPECT_TRUE(waiting.calls.isEmpty());
}
