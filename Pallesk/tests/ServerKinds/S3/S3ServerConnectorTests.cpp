// Connecting saved S3 servers against s3rver, with a real keyring (gnome-keyring in a private D-Bus session)
// that the tests read back with secret-tool: the secret under the older service moves over.
#include "S3Destination.h"
#include "S3ServerKind.h"
#include "SavedServerStore.h"
#include "ServerConnectorTest.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// MARK: S3, s3rver

TEST_F(ServerConnectorTest, AnS3SecretUnderTheOlderServiceMovesAndConnects)
{
    Testing::TestServerOptions options;
    options.environment = {QStringLiteral("PALLESK_S3RVER_BUCKETS=photos")};
    auto s3rver = Testing::TestServer::start(QStringLiteral("s3rver"), options);
    const QString key = QStringLiteral("S3RVER");
    storeSecret(S3Destination::olderKeyringService, key, QStringLiteral("S3RVER"));
    S3Destination destination;
    destination.accessKeyID = key;
    destination.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(s3rver->port());
    const auto server = save(destination);
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    EXPECT_EQ(storedSecret(S3Destination::keyringService, key), "S3RVER");
    EXPECT_EQ(storedLabel(S3Destination::keyringService, key), "Pallesk S3 key S3RVER");
    EXPECT_EQ(storedSecret(S3Destination::olderKeyringService, key), std::nullopt);

    // With both present the current one wins and the older one stays.
    storeSecret(S3Destination::olderKeyringService, key, QStringLiteral("older"));
    auto read = onThread([&] { return S3ServerKind::readSecret(key); });
    EXPECT_EQ(read.get(), "S3RVER");
    EXPECT_EQ(storedSecret(S3Destination::olderKeyringService, key), "older");
    // Removing one of two servers with the key keeps both items; removing the last one deletes both.
    S3Destination bucket = destination;
    bucket.bucket = QStringLiteral("photos");
    const auto other = save(bucket);
    SavedServerStore::shared().remove(other);
    Jobs::pool().waitForDone(10000);
    EXPECT_EQ(storedSecret(S3Destination::keyringService, key), "S3RVER");
    EXPECT_EQ(storedSecret(S3Destination::olderKeyringService, key), "older");
    SavedServerStore::shared().remove(server);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(S3Destination::keyringService, key); }, 30000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !storedSecret(S3Destination::olderKeyringService, key); }, 30000));
}

} // namespace
