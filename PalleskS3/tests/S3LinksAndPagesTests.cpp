// Download links, upload page documents and the deleted-file rule of the S3 provider, without a server.
#include "AWSCredentialProvider.h"
#include "FileSystemProviderError.h"
#include "HttpSession.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3ErrorCapture.h"
#include "S3FileSystemProvider.h"
#include "S3UploadPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// A fixed moment in UTC, which lets the tests compare signing dates and expiries exactly instead
// of within a tolerance.
const QDateTime signingDate(QDate(2026, 12, 19), QTime(14, 0, 0), QTimeZone::utc());

// A provider whose keys expire at the date given (never when none), with its clock at signingDate.
std::shared_ptr<S3FileSystemProvider> providerWithKeys(std::optional<QDateTime> expiry,
                                                       QString endpoint = "http://127.0.0.1:9")
{
    AWSCredentialProvider::Services services;
    services.session = std::make_shared<HttpSession>();
    // Plain keys carry no expiry; this source is replaced below when the test asks for one.
    AWSCredentialSource source = AWSCredentialSource::fromKeys({"KEY", "SECRET", {}, {}});
    if (expiry) {
        // Temporary keys come from a credential process; the answer is written here.
        const QJsonObject answer{{"Version", 1},
                                 {"AccessKeyId", "TEMPKEY"},
                                 {"SecretAccessKey", "TEMPSECRET"},
                                 {"SessionToken", "TOKEN"},
                                 {"Expiration", expiry->toString(Qt::ISODateWithMs)}};
        // Stands in for the shell: whatever the command, it reports exit code 0 and the JSON
        // above. The expiry is written with milliseconds, which the case with 1800.7 seconds
        // depends on.
        services.runShellCommand = [answer](const QString&) {
            return AWSCredentialProcess::CommandResult{0, QJsonDocument(answer).toJson(), {}};
        };
        source = AWSCredentialSource::fromProcess("keys");
    }
    // The services are moved away here, so the command stub has to be set before this point.
    auto credentials = std::make_shared<AWSCredentialProvider>(source, std::move(services));
    auto client = std::make_shared<S3Client>(credentials, "us-east-1", QUrl(endpoint), "amazonaws.com");
    auto provider =
        std::make_shared<S3FileSystemProvider>("s3", "My Storage", client, std::nullopt, "us-east-1");
    // Without this the provider would sign with the current time and the exact dates expected
    // below would not match.
    provider->setClock([] { return signingDate; });
    return provider;
}

// Returns the value with its percent escapes resolved. An absent parameter gives an empty string,
// which is how the tests notice that there is no session token.
QString queryValue(const QUrl& url, const QString& name)
{
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

// The configuration placed into a page, read back as the page's script reads it.
QJsonObject pageConfiguration(const QString& page)
{
    // Cuts out the text between the opening tag and the first closing one. If a value contained an
    // unescaped closing tag, the JSON would break off there and the result would be an empty
    // object.
    const QString open = "<script type=\"application/json\" id=\"configuration\">";
    const qsizetype start = page.indexOf(open) + open.size();
    const qsizetype end = page.indexOf("</script>", start);
    return QJsonDocument::fromJson(page.mid(start, end - start).toUtf8()).object();
}

// Builds a listing entry with the fields that the deletion rule is tested on and leaves the others
// at their defaults.
S3FileSystemProvider::VersionEntry entry(const QString& key, const QString& id, bool marker)
{
    S3FileSystemProvider::VersionEntry result;
    result.key = key;
    result.version.versionID = id;
    result.version.isDeleteMarker = marker;
    return result;
}

} // namespace

// The granted time is the smallest of the requested time, seven days and what the keys have left,
// but at least one second. So 1,000,000 seconds become 604,800, and both 0 and -20 become 1.
TEST(S3DownloadLink, ValidityIsCappedByTheLongestLifetimeAndTheKeysExpiry)
{
    const struct {
        const char* name;
        qint64 requested;
        // In milliseconds, unlike the two fields around it, so that a fraction of a second can be
        // expressed. 1,800,700 ms leave 1800 whole seconds: rounding down keeps the link from
        // claiming to outlive its keys.
        std::optional<qint64> keysLeftMs;
        qint64 expected;
    } cases[] = {
        {"keys without expiry", 3600, std::nullopt, 3600},
        {"longer than seven days", 1'000'000, std::nullopt, 604800},
        {"zero", 0, std::nullopt, 1},
        {"negative", -20, std::nullopt, 1},
        {"keys expiring in 1800.7 s", 3600, 1'800'700, 1800},
        {"temporary keys of ten minutes", 3600, 600'000, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QDateTime> expiry;
        if (c.keysLeftMs)
            expiry = signingDate.addMSecs(*c.keysLeftMs);
        const auto link = providerWithKeys(expiry)->downloadLink("/photos/2024/a b.jpg", c.requested);
        EXPECT_EQ(queryValue(link.url, "X-Amz-Expires"), QString::number(c.expected));
        EXPECT_EQ(queryValue(link.url, "X-Amz-Date"), "20261219T140000Z");
        EXPECT_EQ(link.expiresAt, signingDate.addSecs(c.expected));
        EXPECT_EQ(link.url.path(QUrl::FullyEncoded), "/photos/2024/a%20b.jpg");
        // The token must be in the link exactly when the keys are temporary.
        EXPECT_EQ(queryValue(link.url, "X-Amz-Security-Token").isEmpty(), !expiry);
    }
}

TEST(S3DownloadLink, NeedsAFileInsideABucketAndLeavesTheWebAddressUnsigned)
{
    const auto provider = providerWithKeys(std::nullopt);
    // The error names the bucket for “/photos” and has an empty name for the root.
    for (const auto& [path, name] : {std::pair{"/photos", "photos"}, std::pair{"/", ""}}) {
        // The path is captured under its own name through an initialiser because C++17 lambdas
        // can't capture a structured binding directly.
        const S3Error error = s3ErrorOf([&, &path = path] { (void)provider->downloadLink(path, 3600); });
        EXPECT_EQ(error.kind(), S3Error::Kind::linkNeedsAFile);
        EXPECT_EQ(error.subject(), name);
    }
    // A folder's path is signed as a key: callers offer links for files only.
    EXPECT_EQ(provider->downloadLink("/photos/2024", 60).url.path(), "/photos/2024");

    // A bucket and the root have no web address, although url() does answer for a bucket. For a
    // file the web address is the bare endpoint, bucket and key, with the space encoded and no
    // query.
    EXPECT_FALSE(provider->webURL("/photos"));
    EXPECT_FALSE(provider->webURL("/"));
    EXPECT_TRUE(provider->url("/photos"));
    EXPECT_EQ(provider->webURL("/photos/2024/a b.jpg")->toString(QUrl::FullyEncoded),
              "http://127.0.0.1:9/photos/2024/a%20b.jpg");
}

// The configuration sits inside a script element, where an HTML parser looks for the closing tag
// without regard to JSON strings. The folder name and the message both contain that tag, and they
// must neither end the element nor come back altered.
TEST(S3UploadPage, TheConfigurationStaysInertJSONAndReadsBackWhole)
{
    S3UploadForm form;
    form.actionURL = QUrl("https://inbox.s3.eu-west-1.amazonaws.com/");
    form.keyPrefix = "requests/2026/";
    form.fields = {{"Content-Disposition", "attachment"}, {"policy", "eyJ4Ijoi/w=="}};
    form.expiresAt = signingDate;
    const QString message = "Line one\n</script><script>alert(1)</script> & more";
    const QString page = uploadPageHTML(form, "Tax </script>&", message);

    // The template holds the placeholder once, and filling it in must leave none behind.
    EXPECT_EQ(page.count("{{configuration}}"), 0);
    EXPECT_EQ(uploadPageTemplate().count("{{configuration}}"), 1);
    // This text could only come from the message, so finding it would mean that the message was
    // inserted unescaped.
    EXPECT_FALSE(page.contains("alert(1)</script>"));
    const QJsonObject configuration = pageConfiguration(page);
    EXPECT_EQ(configuration.size(), 6);
    EXPECT_EQ(configuration["actionURL"].toString(), "https://inbox.s3.eu-west-1.amazonaws.com/");
    EXPECT_EQ(configuration["keyPrefix"].toString(), "requests/2026/");
    // The fields are a list of pairs rather than an object, which keeps their order and is the
    // shape the page's script posts from.
    EXPECT_EQ(configuration["fields"].toArray(), (QJsonArray{QJsonArray{"Content-Disposition", "attachment"},
                                                             QJsonArray{"policy", "eyJ4Ijoi/w=="}}));
    EXPECT_EQ(configuration["expiresAt"].toString(), "2026-12-19T14:00:00Z");
    EXPECT_EQ(configuration["folderName"].toString(), "Tax </script>&");
    EXPECT_EQ(configuration["message"].toString(), message);

    // Without a message the key is still there, empty; slashes are written as they are.
    const QString bare =
        uploadPageConfigurationJSON({{"message", QString()}, {"actionURL", "https://x/y"}, {"a", "<>&"}});
    EXPECT_EQ(bare, R"({"a":"\u003c\u003e\u0026","actionURL":"https://x/y","message":""})");
}

TEST(S3UploadPage, PagesAreOnlyForFoldersInsideABucketAndNeverOnR2)
{
    const auto provider = providerWithKeys(std::nullopt);
    // The top of a bucket is refused just like the root: a page needs a folder to collect files
    // in.
    for (const char* path : {"/", "/bucket"})
        EXPECT_EQ(s3ErrorOf([&] { (void)provider->createUploadPage(path, std::nullopt, 3600); }).kind(),
                  S3Error::Kind::uploadRequestNeedsAFolder);
    // The provider is built as before apart from its endpoint, so the R2 host name alone leads to
    // the refusal. The path is a valid folder, which rules out the other error.
    const auto r2 = providerWithKeys(std::nullopt, "https://0123abcd.r2.cloudflarestorage.com");
    const S3Error error = s3ErrorOf([&] { (void)r2->createUploadPage("/bucket/inbox", std::nullopt, 3600); });
    EXPECT_EQ(error.kind(), S3Error::Kind::uploadRequestsUnsupported);
    EXPECT_EQ(error.description(),
              "“My Storage” doesn’t take uploads from web pages, so it can’t request files.");
}

// Covers two rules. A restore needs both an actual version and the path of a file; a file counts
// as deleted when its newest entries are delete markers with a version beneath them.
TEST(S3Versions, OnlyRealVersionsOfAFileAreRestoredAndOnlyLeadingMarkersCountAsADeletion)
{
    const auto provider = providerWithKeys(std::nullopt);
    S3FileVersion marker;
    marker.isDeleteMarker = true;
    for (const char* path : {"/b/a.txt", "/b", "/"}) {
        try {
            // The file is tried with a delete marker and the bucket and root with an ordinary
            // version, so one wrong argument at a time must be enough for the same refusal.
            provider->restoreVersion(path == QString("/b/a.txt") ? marker : S3FileVersion{"v1"}, path);
            ADD_FAILURE() << path;
        } catch (const FileSystemProviderError& error) {
            EXPECT_EQ(error.reason(), "Only a file’s earlier versions can be restored.");
        }
    }

    // Entries of a key run from newest to oldest. twice.txt has two markers above a version, so
    // both must go to bring it back. alive.txt has a version on top, which makes its marker
    // history. only.txt has no version to return to, and folder/ is a folder's key. In deeper.txt
    // v7 ends the run of markers, so m7 counts and m8 doesn't.
    const QList<S3FileSystemProvider::VersionEntry> entries{
        entry("twice.txt", "m2", true),   entry("twice.txt", "m1", true),   entry("twice.txt", "v1", false),
        entry("alive.txt", "v3", false),  entry("alive.txt", "m0", true),   entry("alive.txt", "v2", false),
        entry("only.txt", "m5", true),    entry("folder/", "m6", true),     entry("folder/", "v6", false),
        entry("deeper.txt", "m7", true),  entry("deeper.txt", "v7", false), entry("deeper.txt", "m8", true),
        entry("deeper.txt", "v8", false),
    };
    const auto deleted = S3FileSystemProvider::deletedFileMarkers(entries);
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_EQ(deleted[0].key, "twice.txt");
    ASSERT_EQ(deleted[0].markers.size(), 2);
    // The markers keep the order of the listing, newest first.
    EXPECT_EQ(deleted[0].markers[0].version.versionID, "m2");
    EXPECT_EQ(deleted[0].markers[1].version.versionID, "m1");
    EXPECT_EQ(deleted[1].key, "deeper.txt");
    ASSERT_EQ(deleted[1].markers.size(), 1) << "an older marker further down stays";
    EXPECT_EQ(deleted[1].markers[0].version.versionID, "m7");
}
