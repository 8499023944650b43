/*
 * Checks the HTTP client for Unix sockets at three levels: the request text it builds, the replies
 * it parses from given bytes, and what a send reports when the socket can't be reached or stays
 * silent. The first two call static functions and need no server. Failures are compared by the
 * kind of the DockerError, which failureOf extracts: notRunning for a socket that can't be
 * reached, noAnswer for a reply that is broken or doesn't come.
 */
#include "DockerError.h"
#include "TemporaryFolder.h"
#include "UnixSocketTransport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>

using namespace Pallesk;

namespace {

// Gives nullopt when the work throws nothing, so a failure that fails to appear compares unequal
// to the expected kind. Exceptions of other types pass through to the test framework.
std::optional<DockerError::Kind> failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DockerError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(UnixSocketTransport, RequestTextIsTheMinimalHttpOneOneDialect)
{
    const auto ping = UnixSocketTransport::requestBytes(QStringLiteral("GET"), QStringLiteral("/_ping"));
    // "Connection: close" asks the engine to end the connection after its reply, so the end of the
    // stream can mark the end of the body; the parser ignores a Content-Length, as a case below
    // shows.
    EXPECT_EQ(ping, "GET /_ping HTTP/1.1\r\nHost: docker\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(ping.size(), 75);
}

TEST(UnixSocketTransport, ParsesRepliesAndRefusesBrokenOnes)
{
    struct Case {
        const char* what;
        QByteArray reply;
        int status; // 0: noAnswer expected
        QByteArray body;
    };
    // Chunk sizes are hexadecimal: "a" announces 10 bytes, and with 3 present the reply is
    // refused. Data that stops after a whole chunk is accepted even without the zero chunk. The
    // two bytes after a chunk are skipped unread: in "abXY1" the size 2 takes "ab", "XY" is passed
    // over and "1" is the next size. Decoding starts only when "chunked" is the header's whole
    // value, whatever its case and surrounding blanks.
    const Case cases[] = {
        {"204 without body", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        {"two spaces before the code", "HTTP/1.1  200 OK\r\n\r\nok", 200, "ok"},
        {"only the version", "HTTP/1.1\r\n\r\n", 0, ""},
        {"a word for the code", "HTTP/1.1 OK fine\r\n\r\n", 0, ""},
        {"no end of the headers", "HTTP/1.1 200 OK\r\nServer: x\r\n", 0, ""},
        {"empty reply", "", 0, ""},
        {"content length ignored", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n0123456789", 200,
         "0123456789"},
        {"chunks with an extension",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\nhello\r\n0\r\n\r\n", 200,
         "hello"},
        {"no zero chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 200,
         "hello"},
        {"a short chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\nabc", 0, ""},
        {"a size that is not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc",
         0, ""},
        {"a negative size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n", 0, ""},
        {"a size line without its end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5", 0, ""},
        {"chunk ends not CR LF, skipped",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY1\r\nc\r\n0\r\n\r\n", 200, "abc"},
        {"mixed case and spaces",
         "HTTP/1.1 200 OK\r\ntransfer-ENCODING:   ChUnKeD \t\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 200, "abc"},
        {"a list of codings is not decoded",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc", 200, "3\r\nabc"},
        {"invalid UTF-8 in the headers", "HTTP/1.1 200 OK\r\nX-Name: \xff\xfe\r\n\r\nbody", 200, "body"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, as the checks in the loop share their line
        // numbers.
        SCOPED_TRACE(c.what);
        if (c.status == 0) {
            EXPECT_EQ(failureOf([&] { (void)UnixSocketTransport::parseResponse(c.reply); }),
                      DockerError::Kind::noAnswer);
            continue;
        }
        const auto response = UnixSocketTransport::parseResponse(c.reply);
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST(UnixSocketTransport, KeepsTheHeadersLowerCasedLastValueWinning)
{
    // Both spellings fall on one key, where the trimmed 1.41 replaces 1.40. The line without a
    // colon is skipped without failing the reply, so one header is left.
    const auto response = UnixSocketTransport::parseResponse(
        "HTTP/1.1 200 OK\r\nApi-Version: 1.40\r\nno colon here\r\nAPI-VERSION:  1.41 \r\n\r\n");
    EXPECT_EQ(response.headers.value(QStringLiteral("api-version")), QStringLiteral("1.41"));
    EXPECT_EQ(response.headers.size(), 1);
}

TEST(UnixSocketTransport, UnreachableSocketsAreNotRunningAndSilenceIsNoAnswer)
{
    const Testing::TemporaryFolder folder;
    // sun_path holds 107 bytes and the terminating zero.
    const QString tooLong = QStringLiteral("/") + QString(107, u'x');
    // The slash and 107 letters make 108 bytes, one more than fits.
    EXPECT_EQ(failureOf([&] {
                  (void)UnixSocketTransport(tooLong).send(QStringLiteral("GET"), QStringLiteral("/"));
              }),
              DockerError::Kind::notRunning);
    const QString missing = folder.path() + QStringLiteral("/none.sock");
    EXPECT_EQ(failureOf([&] {
                  (void)UnixSocketTransport(missing).send(QStringLiteral("GET"), QStringLiteral("/"));
              }),
              DockerError::Kind::notRunning);

    // A socket that takes the connection and never answers.
    const QByteArray path = QFile::encodeName(folder.path() + QStringLiteral("/silent.sock"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The braces zero the whole address, which supplies the zero after the path copied in below.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing calls accept(): the kernel completes the connection from the listen queue, so
    // connecting succeeds and it is the wait for the reply that fails.
    ASSERT_EQ(::listen(listener, 4), 0);
    // The limit of one second is what ends this send, as the listener stays open until after the
    // check.
    EXPECT_EQ(failureOf([&] {
                  (void)UnixSocketTransport(QFile::decodeName(path))
                      .send(QStringLiteral("GET"), QStringLiteral("/_ping"), std::chrono::seconds(1));
              }),
              DockerError::Kind::noAnswer);
    ::close(listener);
}
