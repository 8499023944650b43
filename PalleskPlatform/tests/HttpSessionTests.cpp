/*
 * Runs the HTTP client against a real server and checks both what the client reports and what the
 * server's logs say arrived. Simple cases build a request with request() and pass it to send(),
 * which returns the whole answer or throws. Streaming cases use start(): a pushed body goes
 * through write() and finishBody() before head() gives the answer, and a received body comes piece
 * by piece from next(). The cases share one server and its files, so each upload that expects 201
 * needs a path not used before. Stalled servers are played by a small listener that never answers.
 */
#include "HttpSession.h"

#include "CancellationToken.h"
#include "Defaults.h"
#include "HttpError.h"
#include "TestServer.h"
#include "ThreadWatch.h"

#include <QFile>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using namespace std::chrono_literals;

// Every case talks to apache2 (TestSupport/servers/apache2.sh): DAV on "/", Basic and Digest realms, TLS with
// a test authority, a redirect to a second listener that logs what reaches it.

namespace {

// Initialised before the cases run. The port and the file paths are asked for at each use, when
// the server is up.
const auto* apache = addTestServerEnvironment(QStringLiteral("apache2"));

// Accepted by both the Basic and the Digest realm. The last case searches the client's output for
// this password.
const HttpCredential account{QStringLiteral("palleskpw"), QStringLiteral("pallesk-test-password")};

// Index 0 is the plain listener and 1 the TLS one; the second plain listener, 2, is addressed
// through its port alone. The path is filled in last, so a percent sequence in it cannot be
// mistaken for a place marker of a later argument.
QUrl address(const QString& path, int portIndex = 0)
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(portIndex == 1 ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(apache->server().port(portIndex))
                    .arg(path));
}

HttpRequest request(const QByteArray& method, const QString& path)
{
    HttpRequest request;
    request.method = method;
    request.url = address(path);
    return request;
}

// A missing file and an empty one both read as empty, so a log that has not been created yet
// counts as having no lines.
QByteArray serverFile(const QString& name)
{
    QFile file(apache->server().filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// apache2 writes its log line after the answer went out: the log of a request is waited for.
QByteArray serverLogOnceItHolds(const QString& name, const QByteArray& expected)
{
    QByteArray log;
    // 3000 attempts with 10 ms between them give the server about 30 s. When the time is up the
    // last content is returned without an error, so callers check for the expected text again.
    for (int attempt = 0; attempt < 3000; ++attempt) {
        log = serverFile(name);
        if (log.contains(expected))
            break;
        std::this_thread::sleep_for(10ms);
    }
    return log;
}

// Sends a request that is meant to fail and returns the kind of its HttpError. Other exceptions,
// such as a cancellation, pass through to the test.
HttpError::Kind failureKind(HttpSession& session, const HttpRequest& request)
{
    try {
        (void)session.send(request);
    } catch (const HttpError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    // Reached only after the failure was recorded; no caller expects this kind, so its own
    // comparison fails as well.
    return HttpError::Kind::transferFailed;
}

// A body handed out in small pieces, of a size the request does not know.
class PieceSource final : public HttpBodySource {
public:
    explicit PieceSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 read(char* buffer, qint64 maximum) override
    {
        // Hands out at most seven bytes, and 0 once everything is read, which marks the end. The
        // 3100 bytes used below take 442 reads of seven and one of six, given a buffer of at least
        // seven.
        const qint64 count = std::min<qint64>({maximum, 7, m_bytes.size() - m_offset});
        std::memcpy(buffer, m_bytes.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
};

// A listener on loopback that takes connections (the kernel does) and never answers.
class SilentListener {
public:
    SilentListener() : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // The port stays zero, which lets the kernel pick a free one; getsockname() then tells
        // which. This avoids a clash with other programs.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // accept() is never called. The kernel completes up to the backlog's worth of connections
        // by itself, so a client connects, sends its request and then waits for an answer.
        EXPECT_EQ(::listen(m_fd, 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/stalled").arg(m_port)); }

private:
    int m_fd;
    quint16 m_port = 0;
};

long peakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // The highest resident size the process has reached, in KiB on Linux. It never falls, so a
    // difference of two readings shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

} // namespace

TEST(HttpSession, SendsEachKindOfBodyAndReadsTheAnswers)
{
    HttpSession session;
    auto put = request("PUT", QStringLiteral("/whole.txt"));
    put.body = QByteArray("whole body");
    put.headers = {{"Content-Type", "text/plain"}};
    // 201 stands for a newly created resource; overwriting an existing one would be answered
    // differently.
    EXPECT_EQ(session.send(put).statusCode, 201);

    const auto got = session.send(request("GET", QStringLiteral("/whole.txt")));
    EXPECT_EQ(got.statusCode, 200);
    EXPECT_EQ(got.body, QByteArray("whole body"));
    EXPECT_EQ(got.header("Content-Length"), QByteArray("10"));
    EXPECT_EQ(got.url, address(QStringLiteral("/whole.txt")));

    const auto head = session.send(request("HEAD", QStringLiteral("/whole.txt")));
    EXPECT_EQ(head.statusCode, 200);
    EXPECT_TRUE(head.body.isEmpty());

    auto range = request("GET", QStringLiteral("/whole.txt"));
    // Both ends count: in "whole body" the bytes 6 to 9 are the last four, "body".
    range.headers = {{"Range", "bytes=6-9"}};
    const auto part = session.send(range);
    EXPECT_EQ(part.statusCode, 206);
    EXPECT_EQ(part.body, QByteArray("body"));

    // A pulled body of unknown size goes out chunked.
    const QByteArray pulledBytes = QByteArray("pulled, seven bytes at a time. ").repeated(100);
    auto pulled = request("PUT", QStringLiteral("/pulled.txt"));
    pulled.bodySource = std::make_shared<PieceSource>(pulledBytes);
    EXPECT_EQ(session.send(pulled).statusCode, 201);
    EXPECT_EQ(session.send(request("GET", QStringLiteral("/pulled.txt"))).body, pulledBytes);

    // A pushed body: the writer hands over pieces as it has them.
    auto pushed = request("PUT", QStringLiteral("/pushed.bin"));
    pushed.pushesBody = true;
    // The announced length has to match what is written: three pieces of 400,000 bytes, 1,200,000
    // in all.
    pushed.bodySize = 3 * 400'000;
    auto transfer = session.start(pushed);
    QByteArray pushedBytes;
    for (char c : {'a', 'b', 'c'}) {
        const QByteArray piece(400'000, c);
        EXPECT_TRUE(transfer->write(piece));
        pushedBytes += piece;
    }
    // Ends the body. It comes before head(), since the server answers this upload only when it has
    // the whole body.
    transfer->finishBody();
    EXPECT_EQ(transfer->head().statusCode, 201);
    EXPECT_EQ(session.send(request("GET", QStringLiteral("/pushed.bin"))).body, pushedBytes);

    auto propfind = request("PROPFIND", QStringLiteral("/"));
    // Depth 1 lists the collection with its direct children, so the file just uploaded must
    // appear. It is deleted only after this.
    propfind.headers = {{"Depth", "1"}};
    const auto listing = session.send(propfind);
    EXPECT_EQ(listing.statusCode, 207);
    EXPECT_TRUE(listing.body.contains("/pushed.bin"));
    EXPECT_EQ(session.send(request("DELETE", QStringLiteral("/pushed.bin"))).statusCode, 204);
    EXPECT_EQ(session.send(request("GET", QStringLiteral("/pushed.bin"))).statusCode, 404);
}

// A small body goes at once; from a MiB on, libcurl waits for the server's 100 first.
TEST(HttpSession, OnlyABodyFromAMebibyteAsksTheServerToContinue)
{
    HttpSession session;
    const struct {
        const char* path;
        qint64 size;
        QByteArray expect;
    } cases[] = {{"/expect-small.bin", 8 * 1024, "\"-\""},
                 {"/expect-large.bin", 2 * 1024 * 1024, "\"100-continue\""}};
    for (const auto& sent : cases) {
        auto put = request("PUT", QString::fromLatin1(sent.path));
        put.body = QByteArray(sent.size, 'e');
        EXPECT_EQ(session.send(put).statusCode, 201);
        const QByteArray line = "\"PUT " + QByteArray(sent.path) + " HTTP/1.1\" 201";
        const auto log = serverLogOnceItHolds(QStringLiteral("access.log"), line);
        const auto at = log.indexOf(line);
        ASSERT_GE(at, 0) << sent.path;
        // Cut at the line's end, so that the header logged for another request cannot be taken for
        // this one's.
        EXPECT_TRUE(log.mid(at, log.indexOf('\n', at) - at).endsWith(sent.expect)) << log.toStdString();
    }
}

// A small whole body goes out in the same write as the request's head, in libcurl's form for a body it
// holds: the request keeps its method, its body and the body's length, and gets no type it did not give.
TEST(HttpSession, ASmallWholeBodyKeepsItsMethodLengthAndType)
{
    HttpSession session;
    const QByteArray properties =
        R"(<?xml version="1.0"?><D:propfind xmlns:D="DAV:"><D:prop><D:getetag/></D:prop></D:propfind>)";
    const struct {
        QByteArray method;
        const char* path;
        QByteArray type;
        // An empty body and no body at all are separate inputs; both must arrive as a PUT of
        // length 0.
        std::optional<QByteArray> body;
        int status;
    } cases[] = {{"PUT", "/small-untyped.txt", {}, QByteArray("plain"), 201},
                 {"PUT", "/small-typed.txt", "text/plain", QByteArray("typed text"), 201},
                 {"PUT", "/small-empty.txt", {}, QByteArray(), 201},
                 {"PUT", "/small-none.txt", {}, std::nullopt, 201},
                 {"PROPFIND", "/", "application/xml", properties, 207}};
    for (const auto& sent : cases) {
        SCOPED_TRACE(sent.path);
        auto outgoing = request(sent.method, QString::fromLatin1(sent.path));
        outgoing.body = sent.body;
        // The header is set only where the case names a type. For the others the log must show
        // "-", which would reveal a type added by libcurl, whose default for such bodies is a form
        // type.
        if (!sent.type.isEmpty())
            outgoing.headers.append(HttpHeader{"Content-Type", sent.type});
        if (sent.method == "PROPFIND")
            outgoing.headers.append(HttpHeader{"Depth", "0"});
        EXPECT_EQ(session.send(outgoing).statusCode, sent.status);
        // For the typed PUT this gives "PUT /small-typed.txt HTTP/1.1" 201 "text/plain" "10":
        // request line, status, type and length as the server saw them.
        const QByteArray line = "\"" + sent.method + ' ' + sent.path + " HTTP/1.1\" " +
                                QByteArray::number(sent.status) + " \"" +
                                (sent.type.isEmpty() ? QByteArray("-") : sent.type) + "\" \"" +
                                QByteArray::number(sent.body.value_or(QByteArray()).size()) + '"';
        EXPECT_TRUE(serverLogOnceItHolds(QStringLiteral("types.log"), line).contains(line))
            << line.toStdString();
        if (sent.method == "PUT") {
            EXPECT_EQ(session.send(request("GET", QString::fromLatin1(sent.path))).body,
                      sent.body.value_or(QByteArray()));
        }
    }
}

TEST(HttpSession, SendsPathsAsTheyAre)
{
    HttpSession session;
    // Nothing is stored there, so 404 is expected; what matters is the logged request line. With
    // its dot segments resolved the path would read /keys/b//c/d.
    EXPECT_EQ(session.send(request("GET", QStringLiteral("/keys/a/../b//c/./d"))).statusCode, 404);
    const QByteArray line = "\"GET /keys/a/../b//c/./d HTTP/1.1\"";
    const auto log = serverLogOnceItHolds(QStringLiteral("access.log"), line);
    EXPECT_TRUE(log.contains(line)) << log.toStdString();
}

TEST(HttpSession, ARedirectionIsAnAnswerUnlessTheRequestFollowsIt)
{
    HttpSession session;
    auto redirect = request("GET", QStringLiteral("/redirect/x"));
    redirect.credential = account;
    const auto answer = session.send(redirect);
    EXPECT_EQ(answer.statusCode, 302);
    EXPECT_EQ(answer.header("location"),
              QStringLiteral("http://127.0.0.1:%1/target/x").arg(apache->server().port(2)).toUtf8());
    // This holds because no other case sends anything to the second listener.
    EXPECT_TRUE(serverFile(QStringLiteral("second-access.log")).isEmpty())
        << "nothing reached the other server";

    // Followed, it reaches the other origin without the login or the signature meant for this one.
    redirect.followsRedirects = true;
    // The request now carries both a credential and a header of its own, so neither way of logging
    // in may leak to the other origin.
    redirect.headers = {{"Authorization", "AWS4-HMAC-SHA256 Signature=meant-for-the-first"}};
    const auto followed = session.send(redirect);
    EXPECT_EQ(followed.url.port(), apache->server().port(2));
    // Trimmed because the check below looks at the end of the text, where the line break would be.
    // The last field is the Authorization header, "-" if there was none.
    const auto secondLog =
        serverLogOnceItHolds(QStringLiteral("second-access.log"), "\"GET /target/x HTTP/1.1\"").trimmed();
    EXPECT_TRUE(secondLog.contains("\"GET /target/x HTTP/1.1\"")) << secondLog.toStdString();
    EXPECT_TRUE(secondLog.endsWith("\"-\""))
        << "the Authorization header travelled: " << secondLog.toStdString();
    // Also shows that the first send(), which was not to follow, left the other server alone.
    EXPECT_EQ(secondLog.count("GET /target/x"), 1) << "only the request that followed reached it";
}

TEST(HttpSession, AnswersBasicAndDigestChallengesOnce)
{
    HttpSession session;
    for (const auto& realm : {QStringLiteral("/basic/"), QStringLiteral("/digest/")}) {
        // The refused upload stores nothing, so the same request with a credential still creates
        // the file and gets 201.
        auto put = request("PUT", realm + QStringLiteral("file.txt"));
        put.body = QByteArray("in a realm");
        EXPECT_EQ(session.send(put).statusCode, 401) << "no credential, no login";

        put.credential = account;
        EXPECT_EQ(session.send(put).statusCode, 201) << realm.toStdString();
        auto get = request("GET", realm + QStringLiteral("file.txt"));
        get.credential = account;
        EXPECT_EQ(session.send(get).body, QByteArray("in a realm"));

        get.credential = HttpCredential{account.user, QStringLiteral("wrong")};
        EXPECT_EQ(session.send(get).statusCode, 401) << "a refused login is the answer, not a loop";

        // A pushed body gets through the challenge too: the login is settled before the body is sent.
        auto pushed = request("PUT", realm + QStringLiteral("pushed.txt"));
        // No size is announced here, so the login has to work for a pushed body of unknown length
        // too.
        pushed.pushesBody = true;
        pushed.credential = account;
        auto transfer = session.start(pushed);
        EXPECT_TRUE(transfer->write("pushed "));
        EXPECT_TRUE(transfer->write("in a realm"));
        transfer->finishBody();
        EXPECT_EQ(transfer->head().statusCode, 201) << realm.toStdString();
        // "pushed " has 7 bytes and "in a realm" 10. Bytes sent with a request that was only
        // challenged would make the count larger.
        EXPECT_EQ(transfer->bodyBytesSent(), 17) << "the count is of the request that was answered";
        get.url = address(realm + QStringLiteral("pushed.txt"));
        get.credential = account;
        EXPECT_EQ(session.send(get).body, QByteArray("pushed in a realm"));
    }
}

TEST(HttpSession, AWriterLearnsThatTheServerAnsweredBeforeTheBodyWasSent)
{
    HttpSession session;
    auto refused = request("PUT", QStringLiteral("/basic/refused.bin"));
    refused.pushesBody = true;
    // Announces 64 MiB without a credential. The server can refuse from the head alone, long
    // before the pieces are through.
    refused.bodySize = 64 * 1024 * 1024;
    auto transfer = session.start(refused);
    const QByteArray piece(1024 * 1024, 'x');
    int written = 0;
    // write() returns false once the server has answered, which ends the loop. The limit of 64
    // keeps the total within the announced size.
    while (written < 64 && transfer->write(piece))
        ++written;
    EXPECT_LT(written, 64) << "the body was sent to a server that refused it";
    // finishBody() is not needed: the answer is already there, and giving up the body must not
    // lose it.
    EXPECT_EQ(transfer->head().statusCode, 401);
}

TEST(HttpSession, StreamsAGibibyteWithFlatMemory)
{
    constexpr qint64 size = qint64(1) << 30;
    QFile big(apache->server().filePath(QStringLiteral("dav/big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(size)); // sparse: no disk is used
    big.close();

    HttpSession session;
    // Taken after the file is made and before the transfer starts, so the difference covers the
    // streaming alone.
    const long before = peakResidentKiB();
    auto transfer = session.start(request("GET", QStringLiteral("/big.bin")));
    ASSERT_EQ(transfer->head().statusCode, 200);
    qint64 received = 0;
    qsizetype largestPiece = 0;
    // next() returns an empty optional at the end of the body. Each piece is dropped before the
    // next is fetched, so the test itself holds no more than one.
    while (const auto piece = transfer->next()) {
        received += piece->size();
        largestPiece = std::max(largestPiece, piece->size());
    }
    const long after = peakResidentKiB();
    EXPECT_EQ(received, size);
    EXPECT_LE(largestPiece, 2 * 1024 * 1024);
    std::printf("peak RSS: %ld KiB before, %ld KiB after streaming 1 GiB\n", before, after);
#if !defined(__SANITIZE_ADDRESS__) // its quarantine of freed blocks is no measure of what the client holds
    // The limit is 64 MiB in KiB, a sixteenth of the body, so a client that collected the whole
    // answer would go far beyond it.
    EXPECT_LT(after - before, 64 * 1024) << "the body was held, not streamed";
#endif
    QFile::remove(big.fileName());
}

TEST(HttpSession, AStalledServerTripsTheIdleTimeout)
{
    const SilentListener stalled;
    HttpSession session;
    HttpRequest request;
    request.url = stalled.url();
    request.idleTimeout = 2s;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureKind(session, request), HttpError::Kind::timedOut);
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound is below 2 s to allow for a coarse timer; it still shows that the request
    // waited and did not fail at once. The upper bound is generous for slow machines.
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 20s);
}

TEST(HttpSession, CancellingEndsATransferAtOnce)
{
    HttpSession session;
    {
        // The job is cancelled while the request waits for an answer.
        const SilentListener stalled;
        HttpRequest waiting;
        waiting.url = stalled.url();
        CancellationToken job;
        ThreadWatch sending;
        std::thread canceller([job, &sending] {
            EXPECT_TRUE(sending.waitUntilAsleep());
            job.cancel();
        });
        // The request does not name its job. send() finds it as the token current on this thread,
        // so the scope must exist before the call.
        CurrentCancellation::Scope scope(job);
        const auto started = std::chrono::steady_clock::now();
        // Marked just before sending, so the canceller acts once this thread sleeps inside send()
        // and not before the request is under way.
        sending.mark();
        EXPECT_THROW((void)session.send(waiting), CancellationError);
        // The transfer looks at its job about once a second; otherwise it would wait for the idle minute.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        canceller.join();
    }
    {
        // The owner cancels a body in the middle: a sparse terabyte, whose rest would take minutes to read.
        QFile big(apache->server().filePath(QStringLiteral("dav/cancelled.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(1) << 40));
        big.close();
        auto transfer = session.start(request("GET", QStringLiteral("/cancelled.bin")));
        // One piece is received first, so the cancellation falls in the middle of the body and not
        // before its start.
        ASSERT_TRUE(transfer->next().has_value());
        transfer->cancel();
        const auto started = std::chrono::steady_clock::now();
        // Pieces that had already arrived must not be handed out after cancel(); the first next()
        // has to throw.
        EXPECT_THROW((void)transfer->next(), CancellationError);
        EXPECT_THROW((void)transfer->next(), CancellationError) << "a cancelled transfer stays cancelled";
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "the rest was read";
    }
    EXPECT_NO_THROW((void)session.send(request("HEAD", QStringLiteral("/")))) << "the session still works";
}

TEST(HttpSession, TrustsTheSystemAndTheAuthorityOfTheSettingsOnly)
{
    HttpSession session;
    HttpRequest secure;
    secure.url = address(QStringLiteral("/"), 1);
    // The test authority is unknown to the system, so the connection must fail until the setting
    // names its certificate.
    EXPECT_EQ(failureKind(session, secure), HttpError::Kind::secureConnectionFailed);
    // Set while the session already exists: the next request of the same session has to pick it
    // up.
    Defaults::standard().setString(HttpSession::trustedCertificateKey,
                                   apache->server().filePath(QStringLiteral("tls/ca.pem")));
    secure.method = "PUT";
    secure.url = address(QStringLiteral("/secure.txt"), 1);
    secure.body = QByteArray("over TLS");
    EXPECT_EQ(session.send(secure).statusCode, 201);
}

TEST(HttpSession, AddressOverridesOfTheSettingsSendRequestsElsewhere)
{
    Defaults::standard().setDictionary(
        HttpSession::addressOverridesKey,
        QJsonObject{{QStringLiteral("https://service.example.invalid"),
                     QStringLiteral("http://127.0.0.1:%1").arg(apache->server().port(0))}});
    HttpSession session;
    auto put = request("PUT", QStringLiteral("/overridden.txt"));
    put.url = QUrl(QStringLiteral("https://service.example.invalid/overridden.txt"));
    put.body = QByteArray("elsewhere");
    EXPECT_EQ(session.send(put).statusCode, 201);
    // Fetched from the test server's own address, which proves where the upload went.
    EXPECT_EQ(session.send(request("GET", QStringLiteral("/overridden.txt"))).body, QByteArray("elsewhere"));
}

TEST(HttpSession, RefusesOtherProtocolsAndNamesFailuresByKind)
{
    HttpSession session;
    // A protocol other than HTTP, a local file and an address without a host must all be refused
    // as addresses, not as failed connections.
    for (const char* text : {"ftp://127.0.0.1/file", "file:///etc/passwd", "http:///nohost"}) {
        HttpRequest other;
        other.url = QUrl(QString::fromUtf8(text));
        EXPECT_EQ(failureKind(session, other), HttpError::Kind::invalidAddress) << text;
    }
    HttpRequest closed;
    // Nothing is expected to listen on this loopback port, so the connection is refused at once.
    closed.url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(failureKind(session, closed), HttpError::Kind::connectionFailed);
}

TEST(HttpSession, NothingOfAnAuthorizationReachesALog)
{
    // Everything the program writes to standard error, and every Qt message, goes to a file for the grep.
    const QString logPath = apache->server().filePath(QStringLiteral("client-output.log"));
    // Text buffered so far goes to the real standard error before the descriptor is switched.
    std::fflush(stderr);
    // Keeps the real standard error for the restore below. Descriptor 2 itself is redirected, so
    // output that libraries write past Qt is caught as well.
    const int savedError = ::dup(2);
    FILE* log = std::fopen(logPath.toLocal8Bit().constData(), "w");
    ::dup2(::fileno(log), 2);
    // Static because the handler must be a plain function: a lambda that captures cannot be
    // installed as one.
    static QByteArray messages;
    const auto previousHandler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            messages += message.toUtf8() + '\n';
        });

    // Random values, so a match in the output can only come from this request. The signature
    // travels in the address and the token in a header, two different ways into a message.
    const QByteArray token = "Bearer token-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QByteArray signature = "sig" + QUuid::createUuid().toByteArray(QUuid::Id128);
    HttpSession session;
    QStringList errorTexts;
    {
        auto withToken =
            request("GET", QStringLiteral("/whole.txt?X-Amz-Signature=") + QString::fromUtf8(signature));
        withToken.headers = {{"Authorization", token}};
        (void)session.send(withToken);
        // Makes the client compute a Digest login, so that the handling of a challenge is covered
        // too.
        auto digest = request("GET", QStringLiteral("/digest/"));
        digest.credential = account;
        (void)session.send(digest);
        HttpRequest failing;
        // Fails to connect, so that error texts are built for a request whose address and header
        // both hold secrets.
        failing.url = QUrl(QStringLiteral("http://127.0.0.1:1/presigned?X-Amz-Signature=") +
                           QString::fromUtf8(signature));
        failing.headers = {{"Authorization", token}};
        try {
            (void)session.send(failing);
        } catch (const HttpError& error) {
            errorTexts << error.description() << error.recoverySuggestion().value_or(QString());
        }
    }

    // Output and handler are restored before the first assertion. An ASSERT returns at once and
    // would otherwise leave both redirected, with the failure report in the log file.
    std::fflush(stderr);
    ::dup2(savedError, 2);
    ::close(savedError);
    std::fclose(log);
    qInstallMessageHandler(previousHandler);

    QFile written(logPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray everything = written.readAll() + messages + errorTexts.join(QLatin1Char('\n')).toUtf8();
    // The comparison is case-sensitive, so the header's name is searched for in both spellings.
    for (const QByteArray& secret : {QByteArray("Authorization"), QByteArray("authorization"), token,
                                     signature, account.password.toUtf8()})
        EXPECT_FALSE(everything.contains(secret)) << secret.toStdString() << " in:\n"
                                                  << everything.toStdString();
}
