/*
 * Runs real requests against one vsftpd server that all the tests here share, so each test uses
 * file names of its own. Some tests pass FTPClient::perform a lambda that works on the connection
 * it is lent; others go through a provider's writers and streams, which reach the same kind of
 * client. The server's data folder lies on the local disk, so results are compared with the files
 * themselves. The idle connection count shows whether a connection came back after its request.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "FTPBytePipe.h"
#include "FTPClient.h"
#include "FTPTestServers.h"
#include "ProviderPath.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <barrier>
#include <thread>

namespace Pallesk::Testing {

namespace {

// Set during static initialization; server() is asked for only inside running tests.
const auto* vsftpd = addTestServerEnvironment(QStringLiteral("vsftpd"));

// The same path names the item in FTP commands and on the local disk, which lets a test look
// behind the server's back.
QString dataPath(const QString& name)
{
    return ProviderPath::join(vsftpd->server().filePath(QStringLiteral("data")), name);
}

} // namespace

TEST(FTPClient, ARefusedQuoteCommandReportsItsReplyAndStopsTheList)
{
    FTPClient client(vsftpdDestination(vsftpd->server(), FTPSecurity::none), testPassword());
    const auto made = dataPath(QStringLiteral("never made"));
    try {
        client.perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
            // NOOP passes, DELE is refused because nothing of that name exists, and MKD is there
            // to show whether the list went on.
            return connection.performCommands({QStringLiteral("NOOP"),
                                               QStringLiteral("DELE ") + dataPath("missing"),
                                               QStringLiteral("MKD ") + made},
                                              cancellation);
        });
        ADD_FAILURE() << "the refused command passed";
    } catch (const FTPRequestFailure& failure) {
        EXPECT_EQ(failure.code(), CURLE_QUOTE_ERROR);
        // The reply kept is that of the refused DELE, not of the NOOP before it; message() gives
        // its text without the code.
        EXPECT_EQ(failure.reply().code, 550);
        EXPECT_EQ(failure.reply().message(), QStringLiteral("Delete operation failed."));
    }
    EXPECT_FALSE(QFileInfo::exists(made)) << "the command after the refused one was sent";
}

TEST(FTPClient, ConcurrentRequestsGetConnectionsOfTheirOwnAndSomeStayIdle)
{
    FTPClient client(vsftpdDestination(vsftpd->server(), FTPSecurity::none), testPassword());
    // Nobody gets past the barrier until all five requests hold a connection, so none can reuse
    // one that another has given back. A client that ran fewer than five at once would hang here.
    std::barrier allInside(5);
    std::vector<std::thread> requests;
    for (int i = 0; i < 5; ++i) {
        requests.emplace_back([&] {
            client.perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                allInside.arrive_and_wait();
                return connection.performCommands({QStringLiteral("NOOP")}, cancellation);
            });
        });
    }
    for (auto& request : requests)
        request.join();
    // Counted after the joins, when all five requests are over; the connections above the limit
    // are not kept.
    EXPECT_EQ(client.idleConnectionCount(), FTPClient::maximumIdleConnections);
    // A pooled connection stays logged in and serves the next request.
    const auto reply = client.perform([](FTPConnection& connection, FTPCancellation& cancellation) {
        return connection.performCommands({QStringLiteral("NOOP")}, cancellation);
    });
    EXPECT_EQ(reply.code, 200);
}

TEST(FTPClient, AWrongPinFailsWithThePinCodeAndTheRightOneConnects)
{
    auto destination = pinnedDestination(vsftpd->server(), FTPSecurity::explicitTLS);
    FTPClient right(destination, testPassword());
    EXPECT_NO_THROW(right.perform([](FTPConnection& connection, FTPCancellation& cancellation) {
        // Even an empty command list needs a connection, so the TLS handshake and the pin check
        // take place.
        return connection.performCommands({}, cancellation);
    }));
    // A well-formed pin, 32 bytes as SHA-256 gives, that doesn't match the server's key: the
    // failure comes from the comparison, not from a pin that can't be read.
    destination.trustedPublicKeySHA256 = QString::fromLatin1(QByteArray(32, 'x').toBase64());
    FTPClient wrong(destination, testPassword());
    try {
        wrong.perform([](FTPConnection& connection, FTPCancellation& cancellation) {
            return connection.performCommands({}, cancellation);
        });
        ADD_FAILURE() << "a wrong pin connected";
    } catch (const FTPRequestFailure& failure) {
        EXPECT_EQ(failure.code(), CURLE_SSL_PINNEDPUBKEYNOTMATCH);
    }
    // With security none a stored pin is not used at all.
    auto plain = vsftpdDestination(vsftpd->server(), FTPSecurity::none);
    // The wrong pin on purpose: were it looked at, this connection would fail like the one above.
    plain.trustedPublicKeySHA256 = destination.trustedPublicKeySHA256;
    FTPClient unpinned(plain, testPassword());
    EXPECT_NO_THROW(unpinned.perform([](FTPConnection& connection, FTPCancellation& cancellation) {
        return connection.performCommands({}, cancellation);
    }));
}

TEST(FTPClient, FiftyMebibytesGoUpAndDownByteIdentical)
{
    const auto provider = connectTo(vsftpdDestination(vsftpd->server(), FTPSecurity::none));
    const auto contents = patternBytes(50 * 1024 * 1024, 3);
    const auto path = dataPath(QStringLiteral("fifty"));
    auto writer = provider->makeSizedWriter(path, contents.size());
    // Steps of 1 MiB, so 50 writes.
    for (qsizetype offset = 0; offset < contents.size(); offset += 1 << 20)
        writer->write(contents.mid(offset, 1 << 20));
    writer->finish();
    // Compared inside EXPECT_TRUE, since a failing EXPECT_EQ would print both 50 MiB arrays.
    EXPECT_TRUE(localFileContents(path) == contents);

    QByteArray read;
    auto stream = provider->readContents(path);
    // The stream ends with an empty optional; a failed download would throw out of the loop
    // instead.
    while (auto chunk = stream->next())
        read.append(*chunk);
    EXPECT_TRUE(read == contents);
}

TEST(FTPClient, AnAppendOfNothingMakesAMissingFileAndLeavesAnExistingOneAlone)
{
    const auto provider = connectTo(vsftpdDestination(vsftpd->server(), FTPSecurity::none));
    const auto taken = dataPath(QStringLiteral("taken.txt"));
    const auto missing = dataPath(QStringLiteral("missing.txt"));
    // Stored by the server's account, which may write it.
    auto writer = provider->makeWriter(taken);
    writer->write("someone else's file");
    writer->finish();
    for (const auto& path : {taken, missing}) {
        provider->client()->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
            // This lambda returns no reply, unlike those above; only the files checked below tell
            // the outcome.
            connection.appendNothing(path, cancellation);
        });
    }
    EXPECT_EQ(localFileContents(taken), QByteArray("someone else's file"));
    EXPECT_TRUE(QFileInfo(missing).isFile());
    EXPECT_EQ(QFileInfo(missing).size(), 0);
}

TEST(FTPClient, ACancelledDownloadEndsWithTheCancellationAndReturnsItsConnection)
{
    const auto provider = connectTo(vsftpdDestination(vsftpd->server(), FTPSecurity::none));
    const auto path = dataPath(QStringLiteral("twenty"));
    writeLocalFile(path, patternBytes(20 * 1024 * 1024));
    CancellationToken token;
    const CurrentCancellation::Scope scope(token);
    auto stream = provider->readContents(path);
    // The first chunk proves that the download is running before it is cancelled.
    ASSERT_TRUE(stream->next());
    token.cancel();
    // Chunks may still come after the cancellation, so the loop reads on until the error shows; a
    // stream that simply ended would fail the test.
    EXPECT_THROW(
        {
            while (stream->next()) {
            }
        },
        CancellationError);
    // Lets go of the stream before the idle connections are counted.
    stream.reset();
    // The stopped download went back to the pool, and the client still works.
    const CurrentCancellation::Scope fresh{CancellationToken()};
    EXPECT_GE(provider->client()->idleConnectionCount(), 1);
    // Runs under the fresh token; the cancelled one is still in scope outside it and would
    // otherwise be the current one for this request.
    EXPECT_EQ(provider->item(path).sizeInBytes, 20 * 1024 * 1024);
}

TEST(FTPClient, ADroppedStreamStopsItsDownloadWithoutAnError)
{
    const auto provider = connectTo(vsftpdDestination(vsftpd->server(), FTPSecurity::none));
    const auto path = dataPath(QStringLiteral("ten"));
    writeLocalFile(path, patternBytes(10 * 1024 * 1024));
    {
        // The block's end destroys the stream after one chunk, with the rest of the 10 MiB not
        // asked for.
        auto stream = provider->readContents(path);
        ASSERT_TRUE(stream->next());
    }
    // Counted at once, without polling: the connection has to be back by the time the stream's
    // destructor returns.
    EXPECT_GE(provider->client()->idleConnectionCount(), 1);
    EXPECT_EQ(provider->item(path).sizeInBytes, 10 * 1024 * 1024);
}

} // namespace Pallesk::Testing
