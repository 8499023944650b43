/*
 * Checks the sidebar's favourites: where the list comes from, how insertions order it, how it is
 * stored and when two entries are equal. The store asks a callback for the standard list until a
 * change writes a custom one to the defaults; the stored list then wins until restoreDefaults
 * removes it. The callback reads a field of the fixture, so a test can alter the standard list
 * while a store exists. Stores made in one test share the same defaults, so a later one reads what
 * an earlier one saved.
 */
#include "SidebarFavoriteStore.h"

#include "Defaults.h"
#include "NotificationCenter.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

const QUuid serverA = QUuid::fromString(QStringLiteral("0E1D5C4B-2F7A-4D8E-9B3C-1A2B3C4D5E6F"));

SidebarFavorite folder(const char* path)
{
    return SidebarFavorite::folder(QString::fromUtf8(path));
}

class SidebarFavoriteStoreTest : public ::testing::Test {
protected:
    // The callback holds this, so a store must not outlive the fixture.
    SidebarFavoriteStore makeStore()
    {
        return SidebarFavoriteStore(defaults, [this] { return standard; });
    }

    TemporaryFolder config;
    Defaults defaults{QStringLiteral("test.favorites"), config.path()};
    QList<SidebarFavorite> standard{folder("/home/a"), folder("/home/a/Desktop"), folder("/home/a/Pictures")};
};

TEST_F(SidebarFavoriteStoreTest, DefaultsApplyUntilTheFirstChangeAndComeBackOnRestore)
{
    SidebarFavoriteStore store(defaults, [this] { return standard; });
    EXPECT_FALSE(store.customFavorites());
    // Changed after the store was built: the store must ask for the standard list anew and not
    // keep a copy.
    standard.removeLast();
    EXPECT_EQ(store.favorites(), standard);
    // Merely reading the favourites must not save them, or they would be frozen as a custom list.
    EXPECT_FALSE(defaults.contains("SidebarFavorites"));

    int notifications = 0;
    QObject receiver;
    NotificationCenter::shared().observe(Notifications::sidebarFavoritesDidChange, &receiver,
                                         [&](const Notification& n) {
                                             EXPECT_EQ(n.object, &store);
                                             ++notifications;
                                         });
    store.removeFavorite(folder("/home/a/Desktop"));
    // The first change starts from the standard list of that moment, home and Desktop, and leaves
    // home. Music, added to the standard list afterwards, must not appear.
    EXPECT_EQ(store.customFavorites(), QList<SidebarFavorite>{folder("/home/a")});
    standard.append(folder("/home/a/Music"));
    EXPECT_EQ(store.favorites(), QList<SidebarFavorite>{folder("/home/a")});

    store.removeFavorite(folder("/home/a"));
    // An empty custom list is not the same as none: it is stored as an empty array, so the sidebar
    // stays empty instead of going back to the standard list.
    ASSERT_TRUE(store.customFavorites());
    EXPECT_TRUE(store.customFavorites()->isEmpty());
    EXPECT_EQ(defaults.array("SidebarFavorites"), QJsonArray());

    store.restoreDefaults();
    EXPECT_FALSE(store.customFavorites());
    EXPECT_FALSE(defaults.contains("SidebarFavorites"));
    // Lets pending events run before counting. Two removals and one restore make three.
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, 3);
}

TEST_F(SidebarFavoriteStoreTest, InsertingMovesEntriesAlreadyListed)
{
    const auto a = folder("/A"), b = folder("/B"), c = folder("/C");
    const struct {
        const char* label;
        QList<SidebarFavorite> start;
        QList<SidebarFavorite> inserted;
        std::optional<qsizetype> index;
        QList<SidebarFavorite> expected;
    } cases[] = {
        {"to the front", {b, a, c}, {a}, 0, {a, b, c}},
        {"after its old place", {a, b, c}, {a}, 3, {b, c, a}},
        {"index past the end", {a, b}, {c}, 7, {a, b, c}},
        {"no index", {a, b, c}, {b}, std::nullopt, {a, c, b}},
        {"duplicates inserted", {a}, {b, b}, std::nullopt, {a, b, b}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        auto store = makeStore();
        // The rows share one defaults object, so this overwrites what the row before left there.
        store.setFavorites(testCase.start);
        store.insertFavorites(testCase.inserted, testCase.index);
        EXPECT_EQ(store.favorites(), testCase.expected);
    }
}

TEST_F(SidebarFavoriteStoreTest, StoredFormReadsBackAndSkipsUnreadableRecords)
{
    const auto server = SidebarFavorite::serverFolder(serverA, "/srv/data");
    {
        // This store is gone after the block, so the one made below can only get the list from the
        // defaults.
        auto store = makeStore();
        store.setFavorites({folder("/x"), server});
    }
    const auto stored = defaults.array("SidebarFavorites");
    ASSERT_TRUE(stored);
    // A record has one key naming its kind. The ID is stored in upper case without braces, unlike
    // the plain QUuid::toString() form.
    EXPECT_EQ(stored->at(1).toObject()["serverFolder"].toObject()["serverID"].toString(),
              "0E1D5C4B-2F7A-4D8E-9B3C-1A2B3C4D5E6F");
    EXPECT_EQ(makeStore().favorites(), (QList<SidebarFavorite>{folder("/x"), server}));

    // After the good record come one with both kinds, one with neither, one with a bad ID and one
    // whose path is a number. A bad record is dropped by itself and doesn't spoil its neighbours.
    const auto array = QJsonDocument::fromJson(R"([
        {"folder": {"path": "/ok"}},
        {"folder": {"path": "/both"}, "serverFolder": {"serverID": "0E1D5C4B-2F7A-4D8E-9B3C-1A2B3C4D5E6F", "path": "/"}},
        {},
        {"serverFolder": {"serverID": "not a uuid", "path": "/"}},
        {"folder": {"path": 3}}
    ])")
                           .array();
    defaults.setArray("SidebarFavorites", array);
    EXPECT_EQ(makeStore().favorites(), QList<SidebarFavorite>{folder("/ok")});

    // A value that is no array counts as no custom list, so the standard one returns.
    defaults.setString("SidebarFavorites", "garbage");
    EXPECT_EQ(makeStore().favorites(), standard);
}

TEST(SidebarFavoriteTest, EqualityByKindFieldsAndCanonicalPaths)
{
    // The same name with a single é and with an e plus a combining accent: different code points,
    // but canonically equal.
    EXPECT_EQ(SidebarFavorite::folder(QString::fromUtf8("/Caf\u00e9")),
              SidebarFavorite::folder(QString::fromUtf8("/Cafe\u0301")));
    // Equal entries must hash alike, or lookups in a QSet or QHash would miss them.
    EXPECT_EQ(qHash(SidebarFavorite::folder(QString::fromUtf8("/Caf\u00e9"))),
              qHash(SidebarFavorite::folder(QString::fromUtf8("/Cafe\u0301"))));
    // The same path on this computer and on a server, or on two servers, makes different entries.
    EXPECT_NE(SidebarFavorite::folder("/srv"), SidebarFavorite::serverFolder(serverA, "/srv"));
    EXPECT_NE(SidebarFavorite::serverFolder(serverA, "/srv"),
              SidebarFavorite::serverFolder(QUuid::createUuid(), "/srv"));
}

} // namespace
