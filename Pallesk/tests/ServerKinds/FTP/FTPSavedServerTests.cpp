// FTP destinations as saved servers: how they match addresses, their names and provider ids, and their
// stored form.
#include "FTPDestination.h"
#include "SavedServerStore.h"
#include "SavedServerStoreTest.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Has neither a user name nor a trusted key, so the match scores rest on host, port and
// encryption.
FTPDestination ftp(FTPSecurity security, std::optional<int> port = std::nullopt)
{
    return FTPDestination{QStringLiteral("files.example"), port, std::nullopt, security, std::nullopt};
}

SavedServer server(ServerDestination destination, const QString& name = {})
{
    return SavedServer{QUuid::createUuid(), name, std::move(destination)};
}

TEST(FTPSavedServerTest, MatchScores)
{
    // A score of 0 is a match, no value means the address belongs to another server.
    struct Case {
        ServerDestination destination;
        const char* url;
        std::optional<int> score;
    };
    // Without a port of its own a destination counts with the default of its encryption: 990 for
    // implicit TLS, 21 for explicit TLS. So files.example with explicit TLS matches port 21 but
    // not 990, while the plain ftp scheme with port 990 still finds the implicit one.
    const Case cases[] = {
        {ftp(FTPSecurity::implicitTLS), "ftp://files.example:990", 0},
        {ftp(FTPSecurity::explicitTLS), "ftps://files.example:990", std::nullopt},
        {ftp(FTPSecurity::explicitTLS), "ftpes://files.example:21", 0},
        {ftp(FTPSecurity::none, 2121), "ftp://files.example:2121", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::matchScore(c.destination, QUrl(QString::fromUtf8(c.url))), c.score)
            << c.url;
}

TEST(FTPSavedServerTest, DisplayNameAndProviderID)
{
    struct Case {
        ServerDestination destination;
        const char* displayName;
        const char* providerID;
    };
    // The display name leaves the port out, while the provider id spells it out even when none was
    // given: implicit TLS turns "u@f" into "ftp:u@f:990".
    const Case cases[] = {
        {FTPDestination{QStringLiteral("f"), {}, QStringLiteral("u"), FTPSecurity::implicitTLS, {}}, "u@f",
         "ftp:u@f:990"},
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

// The stored form, the FTP kind read first where an entry names more than one; a null payload is no kind.
TEST_F(SavedServerStoreTest, StoredEntriesDecodeByTheirKindKeysAndADamagedOneSurvivesASave)
{
    // Four entries go in and three servers come out. The first names sftp and ftp and is read as
    // ftp, the second names s3 and smb and is read as smb, and the fourth has a null ftp and falls
    // to smb. The third, with the colour "ultraviolet", isn't among the servers.
    const auto stored = parse(R"([
      {"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f61", "name": "Both", "destination": {"sftp": {"host": "s"}, "ftp": {"host": "f", "security": "none"}}},
      {"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f62", "name": "", "destination": {"s3": {"bucket": "b"}, "smb": {"host": "nas", "share": "Media"}},
       "icon": {"symbolName": "server.rack", "color": "teal"}, "webAddress": null, "uploadLimitInBytesPerSecond": 1000},
      {"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f63", "name": "New", "destination": {"sftp": {"host": "n"}},
       "icon": {"symbolName": "star", "color": "ultraviolet"}},
      {"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f64", "name": "Null ftp", "destination": {"ftp": null, "smb": {"host": "other"}}}
    ])");
    defaults.setArray(SavedServerStore::defaultsKey, stored);

    SavedServerStore store(defaults);
    ASSERT_EQ(store.servers().size(), 3);
    EXPECT_EQ(store.servers()[0].destination.kind(), "ftp");
    const auto& smb = store.servers()[1];
    EXPECT_EQ(smb.destination.kind(), "smb");
    EXPECT_EQ(smb.displayName(), "Media on nas");
    EXPECT_EQ(smb.icon, (ServerIcon{QStringLiteral("server.rack"), ServerIcon::Color::teal}));
    EXPECT_EQ(smb.uploadLimitInBytesPerSecond, 1000);
    EXPECT_EQ(smb.webAddress, std::nullopt);
    EXPECT_EQ(store.servers()[2].destination.kind(), "smb");

    // Removing a server makes the store write its list, which shows what becomes of the entry it
    // couldn't read.
    store.remove(store.servers()[0]);
    const auto saved = *defaults.array(SavedServerStore::defaultsKey);
    // Two servers are left, plus the unreadable entry, which moves behind them: the stored entries
    // 1, 3 and 2 are now at 0, 1 and 2.
    ASSERT_EQ(saved.size(), 3);
    // Written wrapped, nulls left out, the unreadable entry exactly as it was.
    EXPECT_EQ(saved[0].toObject()["destination"].toObject().keys(), QStringList{"smb"});
    EXPECT_FALSE(saved[0].toObject().contains("webAddress"));
    EXPECT_EQ(saved[1].toObject()["destination"].toObject().keys(), QStringList{"smb"});
    EXPECT_EQ(saved[2], stored[2]);
    EXPECT_EQ(QJsonDocument(saved[2].toObject()).toJson(QJsonDocument::Compact),
              QJsonDocument(stored[2].toObject()).toJson(QJsonDocument::Compact));
    // Lets pending notifications arrive before they are counted. The one removal makes one.
    settle();
    EXPECT_EQ(notifications, 1);

    // A second store on the same defaults has to read back the same servers in the same order.
    SavedServerStore reloaded(defaults);
    EXPECT_EQ(reloaded.servers(), store.servers());
}

// An unreadable FTP payload makes the entry unreadable, even beside another kind's.
TEST(FTPSavedServerTest, UnreadableObjects)
{
    // "tls" is not a value the security field knows. Falling back to the sftp payload would turn
    // the entry into a server of another kind.
    const char* cases[] = {
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"ftp": {"host": "f", "security": "tls"}, "sftp": {"host": "s"}}})",
    };
    for (const char* json : cases)
        EXPECT_EQ(SavedServer::fromJson(QJsonDocument::fromJson(json).object()), std::nullopt) << json;
}

TEST(FTPSavedServerTest, EveryFieldAndIconColourRoundTrips)
{
    for (const auto color : ServerIcon::allColors()) {
        SavedServer saved = server(FTPDestination{QStringLiteral("h"), 2121, QStringLiteral("u"),
                                                  FTPSecurity::implicitTLS, QStringLiteral("pin")},
                                   QStringLiteral("Name"));
        saved.icon = ServerIcon{QStringLiteral("externaldrive"), color};
        // More than 32 bits can hold (4,294,967,295 at most), so a limit cut to that size on its
        // way through JSON would come back different.
        saved.downloadLimitInBytesPerSecond = 5'000'000'000;
        saved.uploadLimitInBytesPerSecond = 1;
        saved.webAddress = QStringLiteral("https://w.example");
        saved.webFolderPath = QStringLiteral("/var/www");
        // Compares whole servers, id included, so a field lost in either direction fails the test.
        EXPECT_EQ(SavedServer::fromJson(saved.toJson()), saved);
    }
}

} // namespace
