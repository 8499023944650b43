// Saved servers as the earlier build stored them, with its keyring items, against apache2, vsftpd and
// s3rver with a keyring of its own: one entry per kind of this build that keeps a secret.
#include "Defaults.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"
#include "ServerConnectorTest.h"
#include "TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// One stored entry of a kind, its server, and its keyring item under the earlier build's exact strings.
struct EarlierEntry {
    QString kind;
    std::unique_ptr<TestServer> server;
    QString json;
    QString service;
    QString account;
    QString secret;
};

// The entries of the kinds present, each with its server started.
std::vector<EarlierEntry> earlierEntries()
{
    std::vector<EarlierEntry> entries;
    const auto add = [&](const char* kind, const std::function<void(EarlierEntry&)>& make) {
        if (!SavedServerKinds::find(QString::fromLatin1(kind)))
            return;
        EarlierEntry entry;
        entry.kind = QString::fromLatin1(kind);
        make(entry);
        entries.push_back(std::move(entry));
    };
    add("webdav", [](EarlierEntry& entry) {
        entry.server = TestServer::start(QStringLiteral("apache2"));
        const QString address = QStringLiteral("http://127.0.0.1:%1/basic/").arg(entry.server->port(0));
        entry.json = QStringLiteral(R"({"id": "0b6d5a4e-1f2a-4c3b-8d7e-000000000001", "name": "Dav",
            "destination": {"webdav": {"address": "%1", "username": "%2"}}, "downloadLimitInBytesPerSecond": 5000000})")
                         .arg(address, user);
        entry.service = QStringLiteral("com.wexfold.Pallesk.webdav");
        entry.account = user + u'@' + address;
        entry.secret = rightPassword;
    });
    add("ftp", [](EarlierEntry& entry) {
        entry.server = TestServer::start(QStringLiteral("vsftpd"));
        entry.json = QStringLiteral(R"({"id": "0b6d5a4e-1f2a-4c3b-8d7e-000000000002", "name": "",
            "destination": {"ftp": {"host": "127.0.0.1", "port": %1, "username": "%2", "security": "none"}}})")
                         .arg(entry.server->port(0))
                         .arg(user);
        entry.service = QStringLiteral("com.wexfold.Pallesk.ftp");
        entry.account = user + QStringLiteral("@127.0.0.1:%1").arg(entry.server->port(0));
        entry.secret = rightPassword;
    });
    add("s3", [](EarlierEntry& entry) {
        TestServerOptions withBucket;
        withBucket.environment = {QStringLiteral("PALLESK_S3RVER_BUCKETS=photos")};
        entry.server = TestServer::start(QStringLiteral("s3rver"), withBucket);
        entry.json = QStringLiteral(R"({"id": "0b6d5a4e-1f2a-4c3b-8d7e-000000000003", "name": "Objects",
            "destination": {"s3": {"accessKeyID": "S3RVER", "endpoint": "http://127.0.0.1:%1"}},
            "icon": {"symbolName": "cloud", "color": "orange"}})")
                         .arg(entry.server->port());
        entry.service = QStringLiteral("com.wexfold.Pallesk.s3");
        entry.account = QStringLiteral("S3RVER");
        entry.secret = QStringLiteral("S3RVER");
    });
    return entries;
}

// MARK: What the earlier build stored

// Saved servers in the stored form the earlier build wrote, and keyring items under the exact service and
// account strings it used: they load, connect without asking and lose their items once removed.
TEST_F(ServerConnectorTest, ServersStoredByTheEarlierBuildLoadConnectAndKeepTheirKeyringPasswords)
{
    const auto entries = earlierEntries();
    QJsonArray stored;
    QStringList expectedKinds;
    for (const auto& entry : entries) {
        stored.append(QJsonDocument::fromJson(entry.json.toUtf8()).object());
        expectedKinds.append(entry.kind);
        storeSecret(entry.service, entry.account, entry.secret);
    }

    Testing::TemporaryFolder folder;
    Defaults defaults(QStringLiteral("test.earlier-servers"), folder.path());
    defaults.setArray(SavedServerStore::defaultsKey, stored);
    SavedServerStore store(defaults);
    ASSERT_EQ(store.servers().size(), qsizetype(entries.size()));
    QStringList kinds;
    for (const auto& server : store.servers())
        kinds.append(server.destination.kind());
    EXPECT_EQ(kinds, expectedKinds);
    for (const auto& server : store.servers()) {
        if (server.destination.kind() == "webdav") {
            EXPECT_EQ(server.downloadLimitInBytesPerSecond, 5000000);
        }
        if (server.destination.kind() == "s3") {
            EXPECT_EQ(server.displayName(), "Objects");
        }
    }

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
    if (!store.servers().isEmpty()) {
        store.update(store.servers()[0]);
        EXPECT_EQ(defaults.array(SavedServerStore::defaultsKey), stored);
    }

    for (const auto& server : QList<SavedServer>(store.servers()))
        store.remove(server);
    for (const auto& entry : entries)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(entry.service, entry.account); }, 30000))
            << entry.service.toStdString();
}

} // namespace
