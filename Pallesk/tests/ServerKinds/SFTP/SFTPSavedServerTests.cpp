// SFTP destinations as saved servers: how they match addresses and paths, names and provider ids, the
// store's changes over them, and the older bare stored form.
#include "SSHDestination.h"
#include "SavedServerStore.h"
#include "SavedServerStoreTest.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// The type of the host picks the overload: a plain literal such as ssh("box") leaves the user out,
// while a QString takes the one below, which sets the user to "me". Changing the kind of literal
// in a test therefore changes the destination.
SSHDestination ssh(const char* host, std::optional<QString> user = std::nullopt,
                   std::optional<int> port = std::nullopt)
{
    return SSHDestination{QString::fromUtf8(host), std::move(user), port, std::nullopt};
}

SSHDestination ssh(const QString& host, std::optional<int> port = std::nullopt)
{
    return SSHDestination{host, QStringLiteral("me"), port, std::nullopt};
}

// Each call makes a new id, so a server built here never matches a stored one by id, only by its
// destination.
SavedServer server(ServerDestination destination, const QString& name = {})
{
    return SavedServer{QUuid::createUuid(), name, std::move(destination)};
}

TEST(SFTPSavedServerTest, MatchScores)
{
    struct Case {
        ServerDestination destination;
        const char* url;
        std::optional<int> score;
    };
    // No score means no match, 0 a match with the user left open on at least one side, and 1 a
    // match where both name the same user. Hosts ignore case, users don't. An address without a
    // port fits a saved 2222, but a written :22 doesn't, though it does fit a server saved without
    // a port.
    const Case cases[] = {
        {ssh("Box.Example"), "sftp://box.example/x", 0},
        {ssh("box", QStringLiteral("jo")), "ssh://jo@BOX", 1},
        {ssh("box", QStringLiteral("jo")), "sftp://Jo@box", std::nullopt},
        {ssh("box", QStringLiteral("jo")), "sftp://box", 0},
        {ssh("box"), "sftp://jo@box", 0},
        {ssh("box", {}, 2222), "sftp://box", 0},
        {ssh("box", {}, 2222), "sftp://box:22", std::nullopt},
        {ssh("box"), "sftp://box:22", 0},
        {ssh("box"), "ftp://box", std::nullopt},
        {ssh("box"), "sftp:/no-host", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::matchScore(c.destination, QUrl(QString::fromUtf8(c.url))), c.score)
            << c.url;
}

TEST(SFTPSavedServerTest, BestMatchPrefersAHigherScoreThenTheEarliest)
{
    Testing::TemporaryFolder folder;
    Defaults defaults(QStringLiteral("test.matching"), folder.path());
    SavedServerStore store(defaults);
    const SavedServer anyone{QUuid::createUuid(), QStringLiteral("Anyone"), ssh("box")};
    const SavedServer alsoAnyone{QUuid::createUuid(), QStringLiteral("Also"), ssh("box", {}, 22)};
    const SavedServer jo{QUuid::createUuid(), QStringLiteral("Jo"), ssh("box", QStringLiteral("jo"))};
    for (const auto& server : {anyone, alsoAnyone, jo})
        store.addIfNew(server);

    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://jo@box")))->first.id, jo.id);
    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://jo@box")))->second, 1);
    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://box")))->first.id, anyone.id);
    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://elsewhere"))), std::nullopt);
}

TEST(SFTPSavedServerTest, ProviderPaths)
{
    struct Case {
        const char* url;
        const char* home;
        const char* path;
    };
    // "~" stands for the home folder only as a whole first component, so "/~foo" stays as it is.
    // Percent codes are decoded and a trailing slash is dropped, but a double slash inside is
    // kept. With "/" as home, "~/docs" must give "/docs" and not "//docs".
    const Case cases[] = {
        {"sftp://box", "/home/u", "/home/u"},
        {"sftp://box/", "/home/u", "/home/u"},
        {"sftp://box/~", "/home/u", "/home/u"},
        {"sftp://box/~/docs", "/home/u", "/home/u/docs"},
        {"sftp://box/~/docs/", "/", "/docs"},
        {"sftp://box/~foo", "/home/u", "/~foo"},
        {"sftp://box/srv/a%20b/", "/home/u", "/srv/a b"},
        {"sftp://box/a//b", "/home/u", "/a//b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::providerPath(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.path))
            << c.url;
}

TEST(SFTPSavedServerTest, DisplayNameAndProviderID)
{
    struct Case {
        ServerDestination destination;
        const char* displayName;
        const char* providerID;
    };
    const Case cases[] = {
        {ssh(QStringLiteral("h"), 2222), "me@h:2222", "sftp://me@h:2222"},
    };
    for (const auto& c : cases) {
        // Without a name the display name is made from user, host and port. The provider id is
        // built from the destination and adds the scheme.
        const SavedServer unnamed{QUuid::createUuid(), QString(), c.destination};
        EXPECT_EQ(unnamed.displayName(), c.displayName);
        EXPECT_EQ(unnamed.providerID(), c.providerID);
        SavedServer named = unnamed;
        named.name = QStringLiteral("Named");
        EXPECT_EQ(named.displayName(), "Named");
    }
}

TEST_F(SavedServerStoreTest, AddUpdateRemoveSaveAndNotifyAsTheyShould)
{
    SavedServerStore store(defaults);
    QList<SavedServer> five;
    for (int i = 0; i < 5; ++i) {
        five.append(server(ssh(QStringLiteral("host%1").arg(i))));
        store.addIfNew(five.last());
    }
    // Port 22 written out is another destination; a user name in another case too.
    EXPECT_TRUE(store.add(server(ssh(QStringLiteral("host0"), 22)), five[2].id));
    // The second argument of add() is the id to insert after: five[2] is at index 2, so the new
    // server is at 3.
    EXPECT_EQ(store.servers()[3].destination, ServerDestination(ssh(QStringLiteral("host0"), 22)));
    SSHDestination otherCase = ssh(QStringLiteral("host1"));
    otherCase.username = QStringLiteral("Me");
    EXPECT_TRUE(store.add(server(otherCase), QUuid::createUuid()));
    // The id given to add() was made up, so there is nothing to insert after and the server goes
    // to the end.
    EXPECT_EQ(store.servers().last().destination, ServerDestination(otherCase));
    settle();
    // Five calls of addIfNew() and two of add() make seven. settle() comes before each count so
    // that pending announcements are included.
    EXPECT_EQ(notifications, 7);

    // Refusals change nothing and announce nothing.
    EXPECT_FALSE(store.add(server(ssh(QStringLiteral("host4"))), five[0].id));
    // A duplicate is judged by its destination: host4 is refused although the id is new. The
    // update below names an id the store doesn't hold.
    store.addIfNew(server(ssh(QStringLiteral("host4"))));
    store.update(server(ssh(QStringLiteral("elsewhere"))));
    settle();
    EXPECT_EQ(notifications, 7);
    EXPECT_EQ(store.servers().size(), 7);

    // A removal of an id that is not there still saves and announces.
    store.remove(server(ssh(QStringLiteral("gone"))));
    SavedServer renamed = five[1];
    renamed.name = QStringLiteral("Renamed");
    store.update(renamed);
    settle();
    // The removal and the renaming add one each: 7 + 2 = 9.
    EXPECT_EQ(notifications, 9);
    // Renaming keeps the place in the list, and the earlier insertion came after index 2, so
    // five[1] is still at 1.
    EXPECT_EQ(store.servers()[1].name, "Renamed");
    EXPECT_EQ(store.serverForProviderID(QStringLiteral("sftp://me@host1"))->id, five[1].id);
    // The list holds both "me" and "Me" on host1, so looking up "ME" would find one of them if
    // user names were compared without case.
    EXPECT_EQ(store.serverForProviderID(QStringLiteral("sftp://ME@host1")), std::nullopt);
    // A second store over the same defaults reads what the first one saved, so this compares the
    // stored list, order included, with the one in memory.
    EXPECT_EQ(SavedServerStore(defaults).servers(), store.servers());
}

// The older stored form: a bare SSH object, read as an SFTP server and written back wrapped in its kind key.
TEST_F(SavedServerStoreTest, ABareStoredEntryIsAnSFTPServerWrittenBackWrapped)
{
    defaults.setArray(SavedServerStore::defaultsKey, parse(R"([
      {"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"host": "legacy.example", "port": 2222}}
    ])"));
    SavedServerStore store(defaults);
    ASSERT_EQ(store.servers().size(), 1);
    const auto& legacy = store.servers()[0];
    ASSERT_NE(legacy.destination.as<SSHDestination>(), nullptr);
    EXPECT_EQ(legacy.destination.as<SSHDestination>()->port, 2222);
    // The stored entry has no user and an empty name, so the display name has no "me@" part.
    EXPECT_EQ(legacy.displayName(), "legacy.example:2222");
    // A removal of a server that is not there writes the store out.
    store.remove(server(legacy.destination));
    const auto saved = *defaults.array(SavedServerStore::defaultsKey);
    ASSERT_EQ(saved.size(), 1);
    // The kind must be the only key, so host and port may no longer lie directly in the
    // destination object.
    EXPECT_EQ(saved[0].toObject()["destination"].toObject().keys(), QStringList{"sftp"});
}

} // namespace
