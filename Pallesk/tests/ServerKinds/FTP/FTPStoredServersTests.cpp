// Saved servers of every kind as the earlier build stored them, with its keyring items, against apache2,
// vsftpd and s3rver with a keyring of its own.
#include "Defaults.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"
#include "ServerConnectorTest.h"
#include "TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// MARK: What the earlier build stored

// Saved servers in the stored form the earlier build wrote, and keyring items under the exact service and
// account strings it used: they load, connect without asking and lose their items once removed.
TEST_F(ServerConnectorTest, ServersStoredByTheEarlierBuildLoadConnectAndKeepTheirKeyringPasswords)
{
    auto apache = Testing::TestServer::start(QStringLiteral("apache2"));
    auto vsftpd = Testing::TestServer::start(QStringLiteral("vsftpd"));
    Testing::TestServerOptions withBucket;
    withBucket.environment = {QStringLiteral("PALLESK_S3RVER_BUCKETS=photos")};
    auto s3rver = Testing::TestServer::start(QStringLiteral("s3rver"), withBucket);
    const QString webDAVAddress = QStringLiteral("http://127.0.0.1:%1/basic/").arg(apache->port(0));
    const QString stored = QStringLiteral(R"([
      {"id": "0b6d5a4e-1f2a-4c3b-8d7e-000000000001", "name": "Dav",
       "destination": {"webdav": {"address": "%1", "username": "%2"}}, "downloadLimitInBytesPerSecond": 5000000},
      {"id": "0b6d5a4e-1f2a-4c3b-8d7e-000000000002", "name": "",
       "destination": {"ftp": {"host": "127.0.0.1", "port": %3, "username": "%2", "security": "none"}}},
      {"id": "0b6d5a4e-1f2a-4c3b-8d7e-000000000003", "name": "Objects",
       "destination": {"s3": {"accessKeyID": "S3RVER", "endpoint": "http://127.0.0.1:%4"}},
       "icon": {"symbolName": "cloud", "color": "orange"}}
    ])")
                               .arg(webDAVAddress, user)
                               .arg(vsftpd->port(0))
                               .arg(s3rver->port());
    storeSecret(QStringLiteral("com.wexfold.Pallesk.webdav"), user + u'@' + webDAVAddress, rightPassword);
    storeSecret(QStringLiteral("com.wexfold.Pallesk.ftp"),
                user + QStringLiteral("@127.0.0.1:%1").arg(vsftpd->port(0)), rightPassword);
    storeSecret(QStringLiteral("com.wexfold.Pallesk.s3"), QStringLiteral("S3RVER"), QStringLiteral("S3RVER"));

    Testing::TemporaryFolder folder;
    Defaults defaults(QStringLiteral("test.earlier-servers"), folder.path());
    defaults.setArray(SavedServerStore::defaultsKey, QJsonDocument::fromJson(stored.toUtf8()).array());
    SavedServerStore store(defaults);
    ASSERT_EQ(store.servers().size(), 3);
    QStringList kinds;
    for (const auto& server : store.servers())
        kinds.append(server.destination.kind());
    EXPECT_EQ(kinds, (QStringList{"webdav", "ftp", "s3"}));
    EXPECT_EQ(store.servers()[0].downloadLimitInBytesPerSecond, 5000000);
    EXPECT_EQ(store.servers()[2].displayName(), "Objects");

    for (const auto& server : store.servers()) {
        auto connection = connect(server);
        ASSERT_TRUE(connection.hasValue())
            << server.displayName().toStdString() << ": " << connection.errorText().toStdString();
        EXPECT_EQ(connection.get().provider->id(), server.providerID());
        ServerConnections::shared().disconnect(connection.get().provider);
    }
    EXPECT_TRUE(questions.passwordsAsked.isEmpty());
    EXPECT_TRUE(questions.asked.isEmpty());
    // The stored form is written back as it was read.
    store.update(store.servers()[0]);
    EXPECT_EQ(defaults.array(SavedServerStore::defaultsKey),
              QJsonDocument::fromJson(stored.toUtf8()).array());

    for (const auto& server : QList<SavedServer>(store.servers()))
        store.remove(server);
    for (const auto& [service, account] : QList<std::pair<QString, QString>>{
             {"com.wexfold.Pallesk.webdav", user + u'@' + webDAVAddress},
             {"com.wexfold.Pallesk.ftp", user + QStringLiteral("@127.0.0.1:%1").arg(vsftpd->port(0))},
             {"com.wexfold.Pallesk.s3", "S3RVER"}})
        EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(service, account); }, 10000))
            << service.toStdString();
}

} // namespace
