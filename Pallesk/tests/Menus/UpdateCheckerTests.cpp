/*
 * Checks UpdateChecker end to end over real TLS connections to a server in the same process. The
 * suite makes one self-signed certificate with openssl; each test starts a FeedServer with it,
 * points the feed and certificate settings in the shared Defaults at that server, and builds a
 * checker for version 0.1.0. A check then runs on the event loop: the presenter's callbacks append
 * readable lines to shown, and checkFinished fills result, which is what the tests wait for. Tests
 * that must fail early also compare the server's request count with zero.
 */
#include "Defaults.h"
#include "UpdateChecker.h"
#include "UpdateFeed.h"

#include "QueuedCalls.h"
#include "TemporaryFolder.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

// A small HTTPS server on 127.0.0.1 that answers every request with one configured response.
class FeedServer : public QObject {
public:
    // Sent as it stands after "HTTP/1.1 ", so it holds both the code and the reason phrase.
    QByteArray status = "200 OK";
    QByteArray body;
    // Counts requests whose headers arrived in full. A client that breaks off during the TLS
    // handshake is not counted.
    int requests = 0;
    QByteArray lastRequest;

    FeedServer(const QString& certificatePath, const QString& keyPath)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(certificatePath).value(0));
        QFile keyFile(keyPath);
        keyFile.open(QIODevice::ReadOnly);
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            // Takes all the connections waiting, as more than one may be pending when the signal
            // is handled.
            while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection()))
                serve(socket);
        });
        // Port 0 lets the system choose a free port, so url() gives a usable address only after
        // this call.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    [[nodiscard]] QString url(const QString& scheme = "https") const
    {
        return QStringLiteral("%1://127.0.0.1:%2/feed.json").arg(scheme).arg(m_server.serverPort());
    }

private:
    void serve(QSslSocket* socket)
    {
        // A request may arrive in several pieces. The lambda below shares ownership of this
        // buffer, so it lasts as long as the connection to the socket does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The empty line ends the headers; until it has arrived there is nothing to answer. A
            // GET has no body to wait for.
            if (!buffer->contains("\r\n\r\n"))
                return;
            ++requests;
            lastRequest = *buffer;
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Qt closes the socket only after the bytes still waiting have been written, so the
            // answer is not cut short.
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    // Shared by all the tests of the suite, so openssl runs once. The folder is deleted in
    // TearDownTestSuite.
    static inline std::unique_ptr<TemporaryFolder> certificates;

    static void SetUpTestSuite()
    {
        certificates = std::make_unique<TemporaryFolder>();
        const int status = Testing::runShell(
            QStringLiteral(
                "cd '%1' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                "-keyout key.pem -out cert.pem -days 2 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 2>/dev/null")
                .arg(certificates->path()));
        ASSERT_EQ(status, 0) << "openssl could not make the test certificate";
    }
    static void TearDownTestSuite() { certificates.reset(); }

    // Declared before the checker and so destroyed after it: the server is still there while the
    // checker goes away.
    std::unique_ptr<FeedServer> server;
    QStringList shown;
    std::optional<UpdateCheckResult> result;
    std::unique_ptr<UpdateChecker> checker;

    // The settings are in place before the checker is built, but tests may still change them
    // afterwards, as they take effect when a check starts.
    void SetUp() override
    {
        server = std::make_unique<FeedServer>(certificates->filePath("cert.pem"),
                                              certificates->filePath("key.pem"));
        auto& defaults = Defaults::standard();
        defaults.setString(UpdateChecker::feedURLKey, server->url());
        defaults.setString(UpdateChecker::trustedCertificateKey, certificates->filePath("cert.pem"));
        UpdateChecker::Presenter presenter;
        presenter.showUpdateAvailable = [this](const UpdateCheckResult& r) {
            shown << "available " + r.latestVersion + " " + r.url.toString();
        };
        presenter.showUpToDate = [this](const UpdateCheckResult& r) {
            shown << "up to date " + r.currentVersion;
        };
        presenter.showFailure = [this](const UpdateCheckResult& r) { shown << "failure " + r.errorText; };
        checker = std::make_unique<UpdateChecker>(nullptr, presenter, "0.1.0");
        QObject::connect(checker.get(), &UpdateChecker::checkFinished,
                         [this](const UpdateCheckResult& r, bool) { result = r; });
    }

    // Defaults::standard() is shared by the process, so the addresses of this test's server must
    // not stay behind.
    void TearDown() override
    {
        auto& defaults = Defaults::standard();
        defaults.remove(UpdateChecker::feedURLKey);
        defaults.remove(UpdateChecker::trustedCertificateKey);
    }

    // Runs one check to its end. Result and shown are cleared first, or the outcome of an earlier
    // check would end the wait at once. When it finishes, the checker must be ready for another.
    void check(bool userInitiated)
    {
        result.reset();
        shown.clear();
        if (userInitiated)
            checker->checkForUpdates();
        else
            checker->checkForUpdatesInBackground();
        ASSERT_TRUE(QTest::qWaitFor([this] { return result.has_value(); }, 30'000));
        EXPECT_TRUE(checker->canCheckForUpdates());
    }
};

} // namespace

TEST_F(UpdateCheckerTest, ComparesTheFeedWithTheRunningVersion)
{
    using Kind = UpdateCheckResult::Kind;
    struct Case {
        const char* name;
        QByteArray status;
        QByteArray body;
        bool userInitiated;
        Kind kind;
        QStringList shown;
    };
    const QByteArray newer = R"({"version": "0.2.0", "url": "https://example.org/pallesk/0.2.0"})";
    const QByteArray same = R"({"version": "0.1.0", "url": "https://example.org/pallesk/0.1.0"})";
    // The cases fix two rules. In the background just an available update is shown, while a check
    // the user asked for also shows "up to date" and failures. Versions compare part by part as
    // numbers, with missing parts as zero: "0.1" equals 0.1.0, and "0.10" is newer because 10 is
    // greater than 1. A feed without a numeric version or a usable address fails like one that is
    // not JSON, whereas a 404 has its own message.
    const std::vector<Case> cases = {
        {"newer, in the background",
         "200 OK",
         newer,
         false,
         Kind::updateAvailable,
         {"available 0.2.0 https://example.org/pallesk/0.2.0"}},
        {"newer, asked",
         "200 OK",
         newer,
         true,
         Kind::updateAvailable,
         {"available 0.2.0 https://example.org/pallesk/0.2.0"}},
        {"same, in the background", "200 OK", same, false, Kind::upToDate, {}},
        {"same written shorter, in the background",
         "200 OK",
         R"({"version": "0.1", "url": "https://e.org/"})",
         false,
         Kind::upToDate,
         {}},
        {"same, asked", "200 OK", same, true, Kind::upToDate, {"up to date 0.1.0"}},
        {"older, asked",
         "200 OK",
         R"({"version": "0.0.9", "url": "https://e.org/"})",
         true,
         Kind::upToDate,
         {"up to date 0.1.0"}},
        {"newer at a higher level",
         "200 OK",
         R"({"version": "0.10", "url": "https://e.org/"})",
         false,
         Kind::updateAvailable,
         {"available 0.10 https://e.org/"}},
        {"not json, asked",
         "200 OK",
         "<html>",
         true,
         Kind::failed,
         {"failure The update information couldn’t be read."}},
        {"no usable address, asked",
         "200 OK",
         R"json({"version": "0.2.0", "url": "javascript:alert(1)"})json",
         true,
         Kind::failed,
         {"failure The update information couldn’t be read."}},
        {"no version, asked",
         "200 OK",
         R"({"version": "latest", "url": "https://e.org/"})",
         true,
         Kind::failed,
         {"failure The update information couldn’t be read."}},
        {"missing feed, asked",
         "404 Not Found",
         "",
         true,
         Kind::failed,
         {"failure The update server couldn’t be reached."}},
        {"missing feed, in the background", "404 Not Found", "", false, Kind::failed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->status = c.status;
        server->body = c.body;
        check(c.userInitiated);
        // The ASSERT inside check() leaves only that helper, so a timeout is caught here before
        // result is dereferenced.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, c.kind);
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_TRUE(server->lastRequest.startsWith("GET /feed.json HTTP/1.1\r\n"));
    EXPECT_TRUE(server->lastRequest.contains("User-Agent: Pallesk/0.1.0\r\n"));
}

TEST_F(UpdateCheckerTest, UntrustedCertificateFails)
{
    // Without this setting the self-signed certificate has nothing to vouch for it, and the
    // handshake fails before a request is sent.
    Defaults::standard().remove(UpdateChecker::trustedCertificateKey);
    server->body = R"({"version": "0.2.0", "url": "https://example.org/"})";
    check(true);
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::failed);
    EXPECT_EQ(server->requests, 0);
}

TEST_F(UpdateCheckerTest, UnreadableCertificateSettingFails)
{
    Defaults::standard().setString(UpdateChecker::trustedCertificateKey,
                                   certificates->filePath("missing.pem"));
    check(true);
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::failed);
    // The message names the file that could not be read, and the server is never asked.
    EXPECT_TRUE(result->errorText.contains("missing.pem"));
    EXPECT_EQ(server->requests, 0);
}

TEST_F(UpdateCheckerTest, OnlyHttpsAddressesAreRead)
{
    // Only the scheme differs; the port is that of the running server, so a request sent there in
    // spite of the check would have somewhere to go.
    Defaults::standard().setString(UpdateChecker::feedURLKey, server->url("http"));
    check(true);
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::failed);
    EXPECT_EQ(shown, QStringList{"failure The update address “" + server->url("http") +
                                 "” isn’t an https address."});
    EXPECT_EQ(server->requests, 0);
}

TEST_F(UpdateCheckerTest, OversizedFeedIsRefused)
{
    // Valid JSON with a newer version, more than twice the permitted size. Were the size not
    // checked, the result would be an available update, not a failure.
    server->body = R"({"version": "0.2.0", "url": "https://example.org/", "padding": ")" +
                   QByteArray(UpdateFeed::maximumSize * 2, 'x') + "\"}";
    check(true);
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::failed);
}

TEST_F(UpdateCheckerTest, OneCheckAtATime)
{
    server->body = R"({"version": "0.1.0", "url": "https://example.org/"})";
    checker->checkForUpdatesInBackground();
    EXPECT_FALSE(checker->canCheckForUpdates());
    // Asking while the background check runs shows that check's outcome.
    checker->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([this] { return result.has_value(); }, 30'000));
    // A background check would keep "up to date" to itself; it is shown because the user asked
    // while it ran. The single request shows that no second check was started.
    EXPECT_EQ(shown, QStringList{"up to date 0.1.0"});
    EXPECT_EQ(server->requests, 1);
}

TEST_F(UpdateCheckerTest, AutomaticChecksFollowTheFlag)
{
    server->body = R"({"version": "0.2.0", "url": "https://example.org/"})";
    // Set before startUpdater, so that its first look already finds automatic checks turned off.
    checker->setAutomaticallyChecksForUpdates(false);
    checker->startUpdater();
    // Its first look comes on a later turn of the event loop; a check it started would be running then.
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_TRUE(checker->canCheckForUpdates()) << "a check runs";
    EXPECT_EQ(server->requests, 0);

    // Once the updater has started, turning the flag on is enough to bring about a check.
    checker->setAutomaticallyChecksForUpdates(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return result.has_value(); }, 30'000));
    EXPECT_EQ(shown, QStringList{"available 0.2.0 https://example.org/"});
    // Turning the flag on again within the day checks nothing more.
    checker->setAutomaticallyChecksForUpdates(true);
    // result still holds the earlier outcome, so waiting for it would prove nothing; the queued
    // calls are run instead and the request count is compared.
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_TRUE(checker->canCheckForUpdates()) << "a check runs";
    EXPECT_EQ(server->requests, 1);
    // TearDown does not remove this key, so the test clears it from the shared defaults itself.
    Defaults::standard().remove(UpdateChecker::automaticChecksKey);
}
