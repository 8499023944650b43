/*
 * Drives real servers, started through TestServer, with the curl command line and checks what
 * comes back: status codes, bodies, files on disk and access logs. The helpers build the addresses
 * and run curl so that one comparison can cover both the body and the status. Within a test the
 * steps depend on each other: files uploaded early are what later reads, ranges and listings ask
 * for, so their order matters. Checks are EXPECTs, so a failed step is recorded and the rest of
 * the test still runs.
 */
#include "ServerClient.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

// A file that can't be opened reads as empty, so an emptiness check also holds for a log that does
// not exist yet, while a comparison with real contents fails.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// curl against the server: answers the body, with the HTTP status appended after a line "status=".
QByteArray curl(const QStringList& arguments)
{
    // -sS hides the progress meter but keeps error messages. The status goes on a line of its own
    // after the body, so a body "abc" answered with 200 comes back as "abc\nstatus=200".
    const auto run =
        runClient(QStringLiteral("curl"), QStringList{QStringLiteral("-sS"), QStringLiteral("-w"),
                                                      QStringLiteral("\nstatus=%{http_code}")} +
                                              arguments);
    // curl is run without -f, so a 401 or 404 still exits with 0 and can be compared as a status.
    // Only failures such as a refused connection or an untrusted certificate are reported here.
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output;
}

// Only port index 1 is addressed with https; other indexes get http. The path must bring its own
// leading "/". It is filled in last, so a percent sequence such as "%20" in it is not taken for a
// placeholder.
QString url(const TestServer& server, const QString& path, int portIndex = 0)
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(portIndex == 1 ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(server.port(portIndex))
        .arg(path);
}

// The form curl's -u option takes: the name, a colon, the password.
const QString user = QStringLiteral("palleskpw:pallesk-test-password");

} // namespace

TEST(WebServer, ServesDavWithBasicDigestTlsRangesAndARedirect)
{
    auto server = TestServer::start(QStringLiteral("apache2"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "0123456789");

    // 201 means that the file was newly created. The listing, TLS and range checks below all use
    // this upload.
    EXPECT_TRUE(curl({QStringLiteral("-T"), upload, url(*server, QStringLiteral("/plain.txt"))})
                    .endsWith("status=201"));
    EXPECT_EQ(curl({url(*server, QStringLiteral("/plain.txt"))}), QByteArray("0123456789\nstatus=200"));
    // Depth 1 asks for the folder and its direct members; WebDAV answers such a listing with 207,
    // not 200.
    const auto listing = curl({QStringLiteral("-X"), QStringLiteral("PROPFIND"), QStringLiteral("-H"),
                               QStringLiteral("Depth: 1"), url(*server, QStringLiteral("/"))});
    EXPECT_TRUE(listing.contains("/plain.txt")) << listing.toStdString();
    EXPECT_TRUE(listing.endsWith("status=207"));

    // The realms refuse anonymous requests and take the account with their own scheme.
    EXPECT_TRUE(curl({url(*server, QStringLiteral("/basic/"))}).endsWith("status=401"));
    EXPECT_TRUE(curl({QStringLiteral("-u"), user, QStringLiteral("-T"), upload,
                      url(*server, QStringLiteral("/basic/b.txt"))})
                    .endsWith("status=201"));
    // The account is right here, but --basic forces the wrong scheme for this realm, so the
    // refusal is about the scheme.
    EXPECT_TRUE(curl({QStringLiteral("--basic"), QStringLiteral("-u"), user,
                      url(*server, QStringLiteral("/digest/"))})
                    .endsWith("status=401"));
    // With Digest curl first receives a challenge and then repeats the request. The status it
    // prints is that of the last response, so the 401 in between does not show.
    EXPECT_TRUE(curl({QStringLiteral("--digest"), QStringLiteral("-u"), user, QStringLiteral("-T"), upload,
                      url(*server, QStringLiteral("/digest/d.txt"))})
                    .endsWith("status=201"));

    // TLS: trusted through the run's own CA only.
    EXPECT_EQ(curl({QStringLiteral("--cacert"), server->filePath(QStringLiteral("tls/ca.pem")),
                    url(*server, QStringLiteral("/plain.txt"), 1)}),
              QByteArray("0123456789\nstatus=200"));
    // Calls runClient directly, since curl() would record the non-zero exit expected here as a
    // failure. Without --cacert curl has no reason to trust the run's CA.
    EXPECT_NE(runClient(QStringLiteral("curl"),
                        {QStringLiteral("-sS"), url(*server, QStringLiteral("/plain.txt"), 1)})
                  .exitCode,
              0);

    // Ranges are answered and logged, except where the location drops them.
    EXPECT_EQ(curl({QStringLiteral("-r"), QStringLiteral("2-4"), url(*server, QStringLiteral("/plain.txt"))}),
              QByteArray("234\nstatus=206"));
    // The answer is ignored; a failed upload shows in the next check, which expects all ten
    // digits. Ranges count from 0 and include both ends, so 2-4 is "234" above, while here the
    // same request gets the whole file with 200.
    curl({QStringLiteral("-T"), upload, url(*server, QStringLiteral("/norange/whole.txt"))});
    EXPECT_EQ(curl({QStringLiteral("-r"), QStringLiteral("2-4"),
                    url(*server, QStringLiteral("/norange/whole.txt"))}),
              QByteArray("0123456789\nstatus=200"));
    // The quotes belong to the searched text: the log holds the request's range in quotes.
    const QByteArray range = "\"bytes=2-4\"";
    EXPECT_TRUE(logOnceItHolds(*server, QStringLiteral("access.log"), range).contains(range));

    // Under /slashed/ a folder addressed without its "/" is redirected; files are not.
    curl({QStringLiteral("-X"), QStringLiteral("MKCOL"), url(*server, QStringLiteral("/slashed/folder/"))});
    curl({QStringLiteral("-T"), upload, url(*server, QStringLiteral("/slashed/file"))});
    // Prints the status and the redirect's target instead of the body. Without -L curl reports a
    // redirect and does not follow it.
    const auto slashless = [&](const QString& path) {
        return runClient(QStringLiteral("curl"),
                         {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-w"), QStringLiteral("%{http_code} %{redirect_url}"),
                          QStringLiteral("-X"), QStringLiteral("PROPFIND"), url(*server, path)})
            .output.toStdString();
    };
    // The target has the missing "/" added and stays on the first listener.
    EXPECT_EQ(slashless(QStringLiteral("/slashed/folder")),
              QStringLiteral("301 http://127.0.0.1:%1/slashed/folder/").arg(server->port(0)).toStdString());
    // The trailing space is the separator of the output format: without a redirect the address
    // after it is empty.
    EXPECT_EQ(slashless(QStringLiteral("/slashed/file")), "207 ");

    // The redirect names the second listener; only a client that follows it reaches that listener's log.
    const auto redirected = runClient(
        QStringLiteral("curl"),
        {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
         QStringLiteral("%{http_code} %{redirect_url}"), url(*server, QStringLiteral("/redirect/x"))});
    EXPECT_EQ(redirected.output,
              QStringLiteral("302 http://127.0.0.1:%1/target/x").arg(server->port(2)).toUtf8());
    // Has to come before the request with -L below, which is the first one to reach the second
    // listener.
    EXPECT_TRUE(fileContents(server->filePath(QStringLiteral("second-access.log"))).isEmpty());
    curl({QStringLiteral("-L"), url(*server, QStringLiteral("/redirect/x"))});
    const QByteArray followed = "GET /target/x";
    EXPECT_TRUE(logOnceItHolds(*server, QStringLiteral("second-access.log"), followed).contains(followed));
    // The server's own log is added only when a check has failed, to explain it.
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

// Two test processes each start their own server: different ports, different folders, no interference.
TEST(WebServer, TwoTestProcessesRunTheirServersSideBySide)
{
    auto mine = TestServer::start(QStringLiteral("apache2"));
    const TemporaryFolder local;
    curl({QStringLiteral("-T"), local.write(QStringLiteral("mine"), "mine"),
          url(*mine, QStringLiteral("/mine"))});

    // /proc/self/exe links to the running test binary, so the second process is this same program.
    // The filter matches the first test only; if it matched this one too, each process would start
    // another.
    const auto other = runClient(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                                 {QStringLiteral("--gtest_filter=WebServer.ServesDav*")}, {}, {}, 120);
    EXPECT_EQ(other.exitCode, 0) << other.output.toStdString();
    // The exit code alone would not do: a filter that matches no test can also end with 0.
    EXPECT_TRUE(other.output.contains("[  PASSED  ] 1 test"));
    // The other process's files never reached this server's folder.
    EXPECT_EQ(curl({url(*mine, QStringLiteral("/mine"))}), QByteArray("mine\nstatus=200"));
    // The other process uploaded /plain.txt to its own server, so finding it here would mean that
    // the two share a folder.
    EXPECT_TRUE(curl({url(*mine, QStringLiteral("/plain.txt"))}).endsWith("status=404"));
}

// rclone's WebDAV server over https with the run's certificate: the account stores and reads files and
// lists them with PROPFIND; a request without it is refused.
TEST(WebServer, RcloneServesDavOverTlsToTheAccountOnly)
{
    auto server = TestServer::start(QStringLiteral("rclone-webdav"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "over rclone");
    // Put in front of every request of this test, as curl would otherwise reject the run's
    // certificate.
    const QStringList trusted{QStringLiteral("--cacert"), server->filePath(QStringLiteral("tls/ca.pem"))};
    const auto address = QStringLiteral("https://127.0.0.1:%1/stored.txt").arg(server->port());
    EXPECT_TRUE(curl(trusted + QStringList{QStringLiteral("-u"), user, QStringLiteral("-T"), upload, address})
                    .endsWith("status=201"));
    EXPECT_EQ(curl(trusted + QStringList{QStringLiteral("-u"), user, address}),
              QByteArray("over rclone\nstatus=200"));
    // Reads the stored file from disk, past the server, so the upload is confirmed independently
    // of the download.
    EXPECT_EQ(fileContents(server->filePath(QStringLiteral("dav/stored.txt"))), QByteArray("over rclone"));
    const auto listing = curl(
        trusted + QStringList{QStringLiteral("-u"), user, QStringLiteral("-X"), QStringLiteral("PROPFIND"),
                              QStringLiteral("-H"), QStringLiteral("Depth: 1"),
                              QStringLiteral("https://127.0.0.1:%1/").arg(server->port())});
    EXPECT_TRUE(listing.contains("stored.txt")) << listing.toStdString();
    EXPECT_TRUE(listing.endsWith("status=207"));
    // The CA is still given, so the connection succeeds and the 401 can only come from the missing
    // account.
    EXPECT_TRUE(curl(trusted + QStringList{address}).endsWith("status=401"));
}

} // namespace Pallesk::Testing
