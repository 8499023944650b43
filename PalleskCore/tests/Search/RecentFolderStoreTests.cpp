/*
 * Checks the list of visited folders: how visits are ordered, counted, limited, ranked and saved,
 * and how an older list is taken over. The fixture hands each store its defaults, a clock and an
 * existence check, so tests set the time and the existing folders without waiting or touching real
 * ones. A store reads the saved visits when it is made and writes changes back to the same
 * defaults, which lets a test prepare the stored form first or read it afterwards. The last test
 * alone asks the real disk.
 */
#include "RecentFolderStore.h"

#include "Defaults.h"
#include "TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

class RecentFolderStoreTest : public ::testing::Test {
protected:
    // Both lambdas read the fixture's members when called, so a test can change the time or the
    // existing folders after making the store. They capture this, so a store mustn't outlive the
    // fixture.
    RecentFolderStore makeStore()
    {
        return RecentFolderStore(
            defaults, [this] { return now; }, [this](const QString& path) { return existing.contains(path); });
    }

    // Keeps the store's order and any repeated path, so comparisons check both.
    QStringList paths(const RecentFolderStore& store) const
    {
        QStringList result;
        for (const auto& visit : store.visits())
            result.append(visit.path);
        return result;
    }

    // Must stay declared before the defaults, whose initializer uses its path: members are
    // initialized in the order of their declaration.
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("test"), folder.path()};
    QDateTime now{QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()};
    // Starts empty, so no folder exists for the store until a test adds its path. Recording visits
    // works without that.
    QSet<QString> existing;
};

} // namespace

TEST_F(RecentFolderStoreTest, VisitsMoveToTheFrontAndCount)
{
    auto store = makeStore();
    store.recordVisit(QStringLiteral("/a"));
    store.recordVisit(QStringLiteral("/b"));
    // Moves the clock so that the date checked below can only come from the second visit to "/a".
    now = now.addSecs(60);
    store.recordVisit(QStringLiteral("/a"));

    ASSERT_EQ(paths(store), (QStringList{"/a", "/b"}));
    EXPECT_EQ(store.visits().at(0).count, 2);
    EXPECT_EQ(store.visits().at(0).lastVisitDate, now);
    EXPECT_EQ(store.visits().at(1).count, 1);
}

// A visit to the folder already at the front is not a new one: neither its count nor its date
// changes, even an hour later.
TEST_F(RecentFolderStoreTest, RevisitingTheFirstFolderChangesNothing)
{
    auto store = makeStore();
    store.recordVisit(QStringLiteral("/a"));
    const QDateTime first = now;
    now = now.addSecs(3600);
    store.recordVisit(QStringLiteral("/a"));

    ASSERT_EQ(store.visits().size(), 1);
    EXPECT_EQ(store.visits().first().count, 1);
    EXPECT_EQ(store.visits().first().lastVisitDate, first);
}

TEST_F(RecentFolderStoreTest, KeepsAtMostTwoHundredVisits)
{
    auto store = makeStore();
    // One visit more than the limit of 200: "/folder0", the oldest, drops out and "/folder1"
    // becomes the last.
    for (int index = 0; index < 201; ++index)
        store.recordVisit(QStringLiteral("/folder%1").arg(index));

    ASSERT_EQ(store.visits().size(), 200);
    EXPECT_EQ(store.visits().first().path, QStringLiteral("/folder200"));
    EXPECT_EQ(store.visits().last().path, QStringLiteral("/folder1"));
}

TEST_F(RecentFolderStoreTest, WeightsByAgeWithStrictBounds)
{
    // Ages are in days, and a bound belongs to the older group: 3.999 still weighs 100, 4.0 only
    // 70. A negative age, from a visit dated in the future, weighs as much as a fresh one.
    const std::pair<double, qint64> cases[] = {{-2, 100}, {0, 100},  {3.999, 100}, {4.0, 70},  {13.99, 70},
                                               {14, 50},  {30.99, 50}, {31, 30},   {89.999, 30}, {90, 10},
                                               {400, 10}};
    for (const auto& [age, weight] : cases)
        EXPECT_EQ(RecentFolderStore::weight(age), weight) << age;
}

// A rank is the count times the weight of the age: 3 × 100 for the first "/new", 2 × 10 for "/old"
// at 90 days. The result follows the list, not the rank, and a repeated path keeps its separate
// entries.
TEST_F(RecentFolderStoreTest, RanksExistingFoldersInListOrder)
{
    auto store = makeStore();
    store.setVisits({
        FolderVisit{"/new", 3, now.addSecs(-3600)},
        FolderVisit{"/gone", 9, now},
        FolderVisit{"/old", 2, now.addDays(-90)},
        FolderVisit{"/new", 1, now},
    });
    // Leaves out "/gone", which would otherwise rank highest with 9 × 100.
    existing = {"/new", "/old"};

    const QList<RecentFolderStore::RankedFolder> expected{{"/new", 300}, {"/old", 20}, {"/new", 100}};
    EXPECT_EQ(store.rankedFolders(), expected);
}

TEST_F(RecentFolderStoreTest, RecentPathsSkipVanishedFoldersAndStopAtTen)
{
    auto store = makeStore();
    QList<FolderVisit> visits;
    for (int index = 0; index < 15; ++index) {
        const QString path = QStringLiteral("/f%1").arg(index);
        visits.append(FolderVisit{path, 1, now});
        // Two of the fifteen folders are missing, so ten existing ones are reached only at "/f11".
        if (index != 2 && index != 5)
            existing.insert(path);
    }
    store.setVisits(visits);

    const QStringList expected{"/f0", "/f1", "/f3", "/f4", "/f6", "/f7", "/f8", "/f9", "/f10", "/f11"};
    EXPECT_EQ(store.recentFolderPaths(), expected);
    // Existence is asked anew on each call, and the search goes past the first ten visits: "/f14"
    // is the last of fifteen.
    existing = {"/f14", "/f1"};
    EXPECT_EQ(store.recentFolderPaths(), (QStringList{"/f1", "/f14"}));
}

// Setting the visits keeps repeats as given; recording a visit removes them. The first entry for
// the path supplies the count, 4 + 1 = 5, and the later one with 7 is dropped, not added.
TEST_F(RecentFolderStoreTest, RepeatedStoredPathCollapsesOnTheNextVisit)
{
    auto store = makeStore();
    store.setVisits({FolderVisit{"/x", 1, now}, FolderVisit{"/a", 4, now}, FolderVisit{"/a", 7, now}});
    store.recordVisit(QStringLiteral("/a"));

    ASSERT_EQ(paths(store), (QStringList{"/a", "/x"}));
    EXPECT_EQ(store.visits().first().count, 5);
}

TEST_F(RecentFolderStoreTest, StoredFormRoundTripsAndSkipsUnreadableRecords)
{
    {
        // The block ends this store before the stored form is examined, so what is read later
        // comes from the defaults alone.
        auto store = makeStore();
        store.recordVisit(QStringLiteral("/a"));
        store.recordVisit(QStringLiteral("/b"));
    }
    const auto stored = defaults.array(QStringLiteral("FolderVisits"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2);
    const QJsonObject first = stored->at(0).toObject();
    EXPECT_EQ(first.value("path").toString(), "/b");
    EXPECT_EQ(first.value("count").toInteger(), 1);
    // 2024-05-01 12:00 UTC in seconds since the start of 2001.
    EXPECT_DOUBLE_EQ(first.value("lastVisitDate").toDouble(), 736257600.0);

    QJsonArray edited = *stored;
    // Each insertion at 1 puts a bad record between the two good ones: no count, a fractional
    // count, and no object at all. Loading has to skip them and still reach the record after them.
    edited.insert(1, QJsonObject{{"path", "/no-count"}, {"lastVisitDate", 1.0}});
    edited.insert(1, QJsonObject{{"path", "/half"}, {"count", 1.5}, {"lastVisitDate", 1.0}});
    edited.insert(1, QStringLiteral("not an object"));
    defaults.setArray(QStringLiteral("FolderVisits"), edited);

    auto reloaded = makeStore();
    EXPECT_EQ(paths(reloaded), (QStringList{"/b", "/a"}));
    EXPECT_EQ(reloaded.visits().first().lastVisitDate, now);
}

TEST_F(RecentFolderStoreTest, UnreadableVisitsMigrateTheOlderListOnce)
{
    // The key exists but holds no list, which is treated like missing visits and lets the older
    // list be used.
    defaults.setString(QStringLiteral("FolderVisits"), QStringLiteral("garbage"));
    defaults.setStringList(QStringLiteral("RecentFolders"), {"/one", "/two"});

    auto store = makeStore();
    ASSERT_EQ(paths(store), (QStringList{"/one", "/two"}));
    // The older list holds only paths, so each folder starts with one visit, dated at the
    // migration.
    for (const auto& visit : store.visits()) {
        EXPECT_EQ(visit.count, 1);
        EXPECT_EQ(visit.lastVisitDate, now);
    }
    // Removing the old key is what keeps the migration from running again. The new list is already
    // saved at this point, without any visit recorded.
    EXPECT_FALSE(defaults.contains(QStringLiteral("RecentFolders")));
    EXPECT_EQ(defaults.array(QStringLiteral("FolderVisits"))->size(), 2);
}

TEST_F(RecentFolderStoreTest, NothingStoredStartsEmptyAndSaves)
{
    auto store = makeStore();
    EXPECT_TRUE(store.visits().isEmpty());
    // Making the store already writes the empty list. The check has to stop the test here, since
    // the next line dereferences the value.
    ASSERT_TRUE(defaults.array(QStringLiteral("FolderVisits")));
    EXPECT_TRUE(defaults.array(QStringLiteral("FolderVisits"))->isEmpty());
}

// Uses the static check on real folders instead of the fixture's set. A link counts by what it
// points to, and a plain file or a missing path is no folder.
TEST_F(RecentFolderStoreTest, ExistenceFollowsLinksToFolders)
{
    Testing::TemporaryFolder disk;
    const QString target = disk.makeFolder(QStringLiteral("target"));
    const QString file = disk.write(QStringLiteral("file.txt"), "x");
    // A failed link would make the check of it below fail for the wrong reason, so the test stops
    // here.
    ASSERT_EQ(Testing::runShell(QStringLiteral("ln -s '%1' '%2/link'").arg(target, disk.path())), 0);

    EXPECT_TRUE(RecentFolderStore::isExistingFolder(target));
    EXPECT_TRUE(RecentFolderStore::isExistingFolder(disk.filePath(QStringLiteral("link"))));
    EXPECT_FALSE(RecentFolderStore::isExistingFolder(file));
    EXPECT_FALSE(RecentFolderStore::isExistingFolder(disk.filePath(QStringLiteral("missing"))));
}
