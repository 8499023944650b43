// Download links, upload pages (stored, fetched with curl, posted through their own fields and driven in
// headless Chromium) and the version features on s3rver, which keeps no versions.
#include "HttpError.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3TestConnection.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Registered while the program's static objects are initialised, before main. The tests that
// connect to this server share its one bucket, pages, so they keep to separate prefixes (shared/,
// inbox/, request/, late/, plain/); reusing a prefix could upset another test's listing.
const TestServerEnvironment* const s3rver =
    addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=pages"}});

// What curl got back: the HTTP status, the header block as raw text and the body. A status of 0
// means that no status could be read.
struct Answer {
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// Runs curl and splits its output. The status is written after the body on a line of its own, so
// the last newline is the border: "the report\n200" gives the body "the report" and the status
// 200, and newlines inside the body are kept. The headers go to a separate file so that they don't
// mix with the body.
Answer curl(QStringList arguments)
{
    const TemporaryFolder folder;
    const QString headers = folder.filePath("headers");
    arguments = QStringList{"-sS", "--write-out", "\n%{http_code}", "--dump-header", headers} + arguments;
    QProcess process;
    process.start("curl", arguments);
    process.waitForFinished(60000);
    QByteArray output = process.readAllStandardOutput();
    const qsizetype lastLine = output.lastIndexOf('\n');
    const int status = output.mid(lastLine + 1).toInt();
    // The position is -1 when curl printed nothing; the clamp then leaves an empty body, and the
    // status has already become 0.
    output.truncate(std::max<qsizetype>(lastLine, 0));
    QFile file(headers);
    (void)file.open(QIODevice::ReadOnly);
    return {status, file.readAll(), output};
}

Answer fetch(const QUrl& url)
{
    return curl({QString::fromUtf8(url.toEncoded())});
}

// Stores an object through the provider's client rather than its file operations, so a test can
// place any key it likes, including ones under the upload page prefix.
void put(S3FileSystemProvider& provider, const QString& key, const QByteArray& body)
{
    S3Request request;
    request.method = "PUT";
    request.bucket = "pages";
    request.key = key;
    request.body = body;
    (void)provider.client()->request(request);
}

QStringList keysUnder(S3FileSystemProvider& provider, const QString& prefix)
{
    QStringList keys;
    for (const auto& entry : provider.listAllObjects("pages", prefix))
        keys.append(entry.key);
    return keys;
}

// Reads the JSON that the page carries for its script. The match is lazy and ends at the first
// closing script tag, as it does in a browser, so an unescaped tag inside the data would cut the
// JSON short. A page without the element gives an empty object.
QJsonObject pageConfiguration(const QByteArray& page)
{
    static const QRegularExpression element(
        R"(<script type="application/json" id="configuration">(.*?)</script>)",
        QRegularExpression::DotMatchesEverythingOption);
    return QJsonDocument::fromJson(element.match(QString::fromUtf8(page)).captured(1).toUtf8()).object();
}

// What the page shows in headless Chromium after choosing the files.
QJsonObject openInBrowser(const QUrl& link, const QStringList& files, const QString& screenshot)
{
    QProcess process;
    // The final page as an artefact for a look; nothing checks the picture.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The screenshot path points into this folder, which may not exist yet on a first run.
    QDir().mkpath(PALLESK_TEST_ARTIFACTS);
    environment.insert("PALLESK_PAGE_SCREENSHOT", PALLESK_TEST_ARTIFACTS "/" + screenshot);
    process.setProcessEnvironment(environment);
    process.start("node", QStringList{PALLESK_S3_TEST_TOOLS "/upload-page-browser.cjs",
                                      QString::fromUtf8(link.toEncoded())} +
                              files);
    // Waits up to two minutes, twice the limit for curl, as a whole browser session runs inside
    // this process.
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

std::shared_ptr<S3FileSystemProvider> connect()
{
    return connectToLoopback(s3rver->server().port());
}

} // namespace

TEST(S3rverLinks, ADownloadLinkFetchedWithCurlReturnsTheObject)
{
    const auto provider = connect();
    put(*provider, "shared/report 2026.txt", "the report");
    const auto link = provider->downloadLink("/pages/shared/report 2026.txt", 3600);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The few seconds of tolerance cover the time that passes between signing the link and reading
    // the clock here.
    EXPECT_NEAR(double(now.secsTo(link.expiresAt)), 3600.0, 5.0);
    const Answer fetched = fetch(link.url);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "the report");
}

// Follows a page through its life: old pages are swept, the new one is stored and linked, and a
// form post built from the page's own configuration is accepted. The last part proves that the
// signed fields suffice for an upload and that the stored file is served as an attachment.
TEST(S3rverUploadPages, APageIsStoredLinkedAndTakesPostsOfItsOwnFieldsAsAttachments)
{
    const auto provider = connect();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The number at the start of a page's name is its expiry in seconds since 1970. One page
    // expired a second ago, one has an hour left and one has no number at all.
    const QString past = S3FileSystemProvider::uploadPagePrefix + QString::number(now - 1) + "-old.html";
    const QString future = S3FileSystemProvider::uploadPagePrefix + QString::number(now + 3600) + "-new.html";
    const QString unnamed = S3FileSystemProvider::uploadPagePrefix + "notes.html";
    for (const QString& key : {past, future, unnamed})
        put(*provider, key, "<html></html>");

    // Creating a page also removes the expired ones. The page with time left and the one without a
    // number must survive, as the checks below show.
    const auto link = provider->createUploadPage("/pages/inbox", QStringLiteral("Send the scans"), 3600);
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(link.expiresAt)), 3600.0, 5.0);
    QStringList pages = keysUnder(*provider, S3FileSystemProvider::uploadPagePrefix);
    EXPECT_FALSE(pages.contains(past));
    EXPECT_TRUE(pages.contains(future));
    EXPECT_TRUE(pages.contains(unnamed));
    // With the two survivors taken out, what remains must be the page just created.
    pages.removeAll(future);
    pages.removeAll(unnamed);
    ASSERT_EQ(pages.size(), 1);
    // The expected name is the expiry number, a dash and a lowercase UUID without braces.
    EXPECT_TRUE(
        QRegularExpression(R"(^\.pallesk/upload-pages/\d+-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\.html$)")
            .match(pages[0])
            .hasMatch())
        << pages[0].toStdString();

    // Fourteen days are 1,209,600 seconds, but a signed link can last seven days at most, so the
    // expiry is cut to 604,800.
    const auto fortnight = provider->createUploadPage("/pages/inbox", std::nullopt, 14 * 86400);
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(fortnight.expiresAt)), 604800.0, 5.0);

    const Answer page = fetch(link.url);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.headers.toLower().contains("content-type: text/html; charset=utf-8"));
    const QJsonObject configuration = pageConfiguration(page.body);
    // The prefix ends in a slash so that a file name can be appended to it directly; the folder
    // name shown to people has none.
    EXPECT_EQ(configuration["keyPrefix"].toString(), "inbox/");
    EXPECT_EQ(configuration["folderName"].toString(), "inbox");

    // Posted as the page posts: its fields in order, then the key, the type and the file.
    const TemporaryFolder folder;
    // The file goes last because S3 ignores form fields that follow it. The text fields use
    // --form-string, which takes values literally, whereas -F gives a leading @ or < a special
    // meaning.
    QStringList arguments{"-X", "POST", configuration["actionURL"].toString()};
    for (const QJsonValue& field : configuration["fields"].toArray())
        arguments << "--form-string" << field[0].toString() + "=" + field[1].toString();
    arguments << "--form-string"
              << "key=inbox/scan.html"
              << "--form-string"
              << "Content-Type=text/html"
              << "-F"
              << "file=@" + folder.write("scan.html", "<script>alert(1)</script>");
    const Answer posted = curl(arguments);
    // Any 2xx status counts as success, since S3 form posts may answer with 200, 201 or 204.
    EXPECT_GE(posted.status, 200) << posted.body.toStdString();
    EXPECT_LT(posted.status, 300) << posted.body.toStdString();
    const Answer stored = fetch(provider->downloadLink("/pages/inbox/scan.html", 60).url);
    EXPECT_EQ(stored.body, "<script>alert(1)</script>");
    // As an attachment, an uploaded HTML file is downloaded by a browser instead of being opened
    // as a page with its script running.
    EXPECT_TRUE(stored.headers.toLower().contains("content-disposition: attachment"))
        << stored.headers.toStdString();
}

TEST(S3rverUploadPages, ChromiumUploadsThroughThePageAndAnExpiredPageTakesNothing)
{
    const auto provider = connect();
    // The closing tag, the ampersand and the line break would each show a mistake in escaping; the
    // browser has to display the text unchanged.
    const QString message = QStringLiteral("Please send </script>& the rest\nsecond line");
    const auto link = provider->createUploadPage("/pages/request", message, 3600);
    const TemporaryFolder folder;
    const QStringList files{folder.write("first.txt", "one"), folder.write("second.pdf", "two two")};
    const QJsonObject shown = openInBrowser(link.url, files, "upload-page.png");
    EXPECT_EQ(shown["title"].toString(), QStringLiteral("Upload Files to “request”"));
    EXPECT_EQ(shown["message"].toString(), message);
    EXPECT_FALSE(shown["messageHidden"].toBool());
    EXPECT_TRUE(shown["note"].toString().startsWith("You can upload files here until "));
    const QJsonArray rows = shown["rows"].toArray();
    ASSERT_EQ(rows.size(), 2) << QJsonDocument(shown).toJson().toStdString();
    for (const QJsonValue& row : rows)
        EXPECT_EQ(row["status"].toString(), "Uploaded") << row["name"].toString().toStdString();
    QStringList stored = keysUnder(*provider, "request/");
    // Sorted here so that the check doesn't depend on the order of the listing.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"request/first.txt", "request/second.pdf"}));
    const Answer uploaded = fetch(provider->downloadLink("/pages/request/second.pdf", 60).url);
    EXPECT_EQ(uploaded.body, "two two");
    EXPECT_TRUE(uploaded.headers.toLower().contains("content-disposition: attachment"));

    // The form is signed two minutes ago for one minute; the link itself is fresh.
    std::atomic<int> calls = 0;
    // The first reading of the clock is 120 seconds behind and later ones are correct. With a
    // validity of 60 seconds the form therefore expired a minute ago, while the link signed
    // afterwards still opens the page. This relies on createUploadPage reading the time for the
    // form first; an earlier extra reading would use up the shifted value.
    provider->setClock([&calls] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return calls++ == 0 ? now.addSecs(-120) : now;
    });
    const auto expired = provider->createUploadPage("/pages/late", std::nullopt, 60);
    const QJsonObject late =
        openInBrowser(expired.url, {folder.write("late.txt", "late")}, "upload-page-expired.png");
    EXPECT_TRUE(late["note"].toString().startsWith("This link expired on "))
        << late["note"].toString().toStdString();
    EXPECT_TRUE(late["note"].toString().endsWith(". Ask for a new one."));
    EXPECT_TRUE(late["chooseDisabled"].toBool());
    EXPECT_TRUE(late["messageHidden"].toBool());
    // A file was offered to the page, yet no upload row may appear and nothing may reach the
    // folder.
    EXPECT_TRUE(late["rows"].toArray().isEmpty());
    EXPECT_TRUE(keysUnder(*provider, "late/").isEmpty());
}

// Missing version support has to look like an empty history. An exception from one of these calls
// would fail the test, so they must cope with whatever the service answers.
TEST(S3rverVersions, AServiceWithoutVersionsShowsNoneWithoutAnError)
{
    const auto provider = connect();
    put(*provider, "plain/a.txt", "a");
    EXPECT_FALSE(provider->isVersioningEnabled("/pages/plain/a.txt"));
    EXPECT_TRUE(provider->versions("/pages/plain/a.txt").isEmpty());
    EXPECT_TRUE(provider->deletedItems("/pages/plain").isEmpty());
    EXPECT_TRUE(provider->deletedItems("/pages").isEmpty());
    // Restoring a file that has no delete marker must leave the existing object in place.
    provider->restoreDeletedItems({{"/pages/plain/a.txt", "a.txt", false, std::nullopt, 1}});
    EXPECT_EQ(keysUnder(*provider, "plain/"), QStringList{"plain/a.txt"});
}

// Starts a server of its own, because stopping the shared one would break the other tests. With
// nobody answering, the failure has to surface as the HttpError of the transport, and no link may
// be returned.
TEST(S3rverUploadPages, AStoppedServerGivesItsErrorAndNoLink)
{
    auto server = TestServer::start("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=pages"}});
    const auto provider = connectToLoopback(server->port());
    server->stop();
    EXPECT_THROW((void)provider->createUploadPage("/pages/inbox", std::nullopt, 3600), HttpError);
}
