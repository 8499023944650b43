#include "Defaults.h"
#include "NotificationCenter.h"
#include "S3Destination.h"
#include "SMBDestination.h"
#include "SSHDestination.h"
#include "SavedServerStore.h"
#include "SavedServerStoreTest.h"
#include "TemporaryFolder.h"
#include "WebDAVDestination.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

SavedServer server(ServerDestination destination, const QString& name = {})
{
    return SavedServer{QUuid::createUuid(), name, std::move(destination)};
}

SSHDestination ssh(const QString& host, std::optional<int> port = std::nullopt)
{
    return SSHDestination{host, QStringLiteral("me"), port, std::nullopt};
}

TEST_F(SavedServerStoreTest, UnreadableObjects)
{
    const char* cases[] = {
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {}})",
        R"({"id": "not-a-uuid", "name": "", "destination": {"sftp": {"host": "s"}}})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "destination": {"sftp": {"host": "s"}}})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"sftp": {"host": "s"}}, "webFolderPath": 3})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"sftp": {"host": "s"}}, "downloadLimitInBytesPerSecond": "fast"})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"sftp": {"host": "s"}}, "icon": {"color": "red"}})",
    };
    for (const char* json : cases)
        EXPECT_EQ(SavedServer::fromJson(QJsonDocument::fromJson(json).object()), std::nullopt) << json;
}

TEST_F(SavedServerStoreTest, AServerWithoutOptionsWritesOnlyItsIdNameAndDestination)
{
    const SavedServer bare = server(SMBDestination{QStringLiteral("nas"), std::nullopt, std::nullopt});
    EXPECT_EQ(bare.toJson().keys(), (QStringList{"destination", "id", "name"}));
    EXPECT_EQ(bare.toJson()["id"].toString().size(), 36);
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
    EXPECT_EQ(store.servers()[3].destination, ServerDestination(ssh(QStringLiteral("host0"), 22)));
    SSHDestination otherCase = ssh(QStringLiteral("host1"));
    otherCase.username = QStringLiteral("Me");
    EXPECT_TRUE(store.add(server(otherCase), QUuid::createUuid()));
    EXPECT_EQ(store.servers().last().destination, ServerDestination(otherCase));
    settle();
    EXPECT_EQ(notifications, 7);

    // Refusals change nothing and announce nothing.
    EXPECT_FALSE(store.add(server(ssh(QStringLiteral("host4"))), five[0].id));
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
    EXPECT_EQ(notifications, 9);
    EXPECT_EQ(store.servers()[1].name, "Renamed");
    EXPECT_EQ(store.serverForProviderID(QStringLiteral("sftp://me@host1"))->id, five[1].id);
    EXPECT_EQ(store.serverForProviderID(QStringLiteral("sftp://ME@host1")), std::nullopt);
    EXPECT_EQ(SavedServerStore(defaults).servers(), store.servers());
}

TEST(SavedServerTest, DisplayNamesAndProviderIDsByKind)
{
    struct Case {
        ServerDestination destination;
        const char* displayName;
        const char* providerID;
    };
    const Case cases[] = {
        {ssh(QStringLiteral("h"), 2222), "me@h:2222", "sftp://me@h:2222"},
        {S3Destination{QStringLiteral("work"), {}, {}, {}, {}}, "S3 (work)", "s3://profile:work@aws/"},
        {S3Destination{{}, QStringLiteral("AK"), {}, {}, QStringLiteral("photos")}, "photos",
         "s3://AK@aws/photos"},
        {SMBDestination{QStringLiteral("nas"), {}, {}}, "nas", "smb://nas"},
        {SMBDestination{QStringLiteral("nas"), QStringLiteral("My Files"), QStringLiteral("jo é")},
         "My Files on nas", "smb://jo%20%C3%A9@nas/My%20Files"},
        {*WebDAVDestination::parse(QStringLiteral("https://dav.example/files/"), QStringLiteral("u")),
         "u@dav.example", "webdav:u@https://dav.example/files/"},
    };
    for (const auto& c : cases) {
        const SavedServer unnamed{QUuid::createUuid(), QString(), c.destination};
        EXPECT_EQ(unnamed.displayName(), c.displayName);
        EXPECT_EQ(unnamed.providerID(), c.providerID);
        SavedServer named = unnamed;
        named.name = QStringLiteral("Named");
        EXPECT_EQ(named.displayName(), "Named");
    }
}

} // namespace
