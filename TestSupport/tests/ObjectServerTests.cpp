/*
 * Sends signed S3 requests to an s3rver process started by each test and checks what comes back.
 * signedRequest runs a node script through runClient; the script prints the HTTP status on a line
 * of its own and then the body, so the tests compare the whole output or just its first three
 * characters. Buckets and TLS are chosen by environment entries when the server starts, while the
 * access key and the CA are set for a single request in the same way.
 */
#include "ServerClient.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

// A request to s3rver signed by the independent signer.
ClientRun signedRequest(const QString& method, const QString& url, const QString& bodyFile = {},
                        const QStringList& environment = {})
{
    QStringList arguments{TestServer::scriptsFolder() + QStringLiteral("/s3-request.mjs"), method, url};
    // The body file is a positional argument, so it is left out when there is none rather than
    // passed as an empty string.
    if (!bodyFile.isEmpty())
        arguments.append(bodyFile);
    return runClient(QStringLiteral("node"), arguments, {}, environment);
}

} // namespace

TEST(ObjectServer, StoresAndListsObjectsThroughSignedRequests)
{
    auto server = TestServer::start(QStringLiteral("s3rver"),
                                    {.environment = {QStringLiteral("PALLESK_S3RVER_BUCKETS=ready")}});
    const auto base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    const TemporaryFolder local;
    const auto body = local.write(QStringLiteral("body"), "object body");

    EXPECT_EQ(
        signedRequest(QStringLiteral("PUT"), base + QStringLiteral("/ready/folder/key%20one"), body).exitCode,
        0);
    // The key was sent as key%20one and must be listed decoded, as "key one"; the prefix limits
    // the answer to keys under folder/.
    const auto listing =
        signedRequest(QStringLiteral("GET"), base + QStringLiteral("/ready?list-type=2&prefix=folder/"));
    EXPECT_EQ(listing.exitCode, 0) << listing.output.toStdString() << listing.errors.toStdString();
    EXPECT_TRUE(listing.output.contains("<Key>folder/key one</Key>")) << listing.output.toStdString();
    EXPECT_EQ(signedRequest(QStringLiteral("GET"), base + QStringLiteral("/ready/folder/key%20one")).output,
              QByteArray("200\nobject body"));
    // An unknown access key is refused.
    const auto refused = signedRequest(QStringLiteral("GET"), base + QStringLiteral("/ready"), {},
                                       {QStringLiteral("AWS_ACCESS_KEY_ID=nobody")});
    EXPECT_TRUE(refused.output.startsWith("403")) << refused.output.toStdString();
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

TEST(ObjectServer, AnObjectThatCanNotBeStoredFailsItsRequestAndTheServerGoesOn)
{
    auto server = TestServer::start(QStringLiteral("s3rver"),
                                    {.environment = {QStringLiteral("PALLESK_S3RVER_BUCKETS=ready")}});
    const auto base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    const TemporaryFolder local;
    const auto body = local.write(QStringLiteral("body"), "object body");
    // A folder where the store keeps the object's bytes: writing them fails, as on a full disk.
    ASSERT_TRUE(QDir().mkpath(server->filePath(QStringLiteral("s3/ready/blocked._S3rver_object"))));

    // The key has to be "blocked": its bytes belong at blocked._S3rver_object, the path where the
    // folder now stands. With another key the write would succeed and there would be no 500.
    const auto refused = signedRequest(QStringLiteral("PUT"), base + QStringLiteral("/ready/blocked"), body);
    EXPECT_TRUE(refused.output.startsWith("500")) << refused.output.toStdString();
    // Storing and reading a second object on the same server shows that the failed write neither
    // ended the process nor spoilt the bucket for other keys.
    EXPECT_EQ(signedRequest(QStringLiteral("PUT"), base + QStringLiteral("/ready/next"), body).exitCode, 0);
    EXPECT_EQ(signedRequest(QStringLiteral("GET"), base + QStringLiteral("/ready/next")).output,
              QByteArray("200\nobject body"));
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

TEST(ObjectServer, ServesHttpsWithTheRunsCertificate)
{
    // No bucket list is given here. The PUT below names just a bucket, which in S3 creates it, so
    // it needs no body.
    auto server = TestServer::start(QStringLiteral("s3rver"),
                                    {.environment = {QStringLiteral("PALLESK_S3RVER_TLS=1")}});
    const auto base = QStringLiteral("https://127.0.0.1:%1").arg(server->port());
    const auto made =
        signedRequest(QStringLiteral("PUT"), base + QStringLiteral("/secure"), {},
                      {QStringLiteral("PALLESK_CA_FILE=") + server->filePath(QStringLiteral("tls/ca.pem"))});
    EXPECT_EQ(made.exitCode, 0) << made.output.toStdString() << made.errors.toStdString();
    // This request goes without PALLESK_CA_FILE, so its failure shows that the one above succeeded
    // because of the run's CA.
    EXPECT_NE(signedRequest(QStringLiteral("PUT"), base + QStringLiteral("/untrusted")).exitCode, 0);
}

} // namespace Pallesk::Testing
