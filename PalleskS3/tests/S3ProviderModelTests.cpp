// The pure parts of the S3 provider: addresses, settings, presets, paths, bucket names and part sizes.
#include "AWSCredentialProvider.h"
#include "HttpSession.h"
#include "S3BucketName.h"
#include "S3Client.h"
#include "S3Destination.h"
#include "S3Error.h"
#include "S3ErrorCapture.h"
#include "S3FileSystemProvider.h"
#include "S3Service.h"
#include "ServerModules.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace Pallesk {
// Declared by hand, so the name, namespace and parameters must match the definition or the tests
// do not link.
void registerPalleskS3();
}

namespace {

// Builds a client with fixed keys whose own region is us-east-1. Without an endpoint it forms
// Amazon addresses under the given domain; with one it addresses that server. The tests here use
// it to build URLs and judge handmade responses, so nothing is sent.
std::shared_ptr<S3Client> clientFor(std::optional<QUrl> endpoint)
{
    AWSCredentialProvider::Services services;
    services.session = std::make_shared<HttpSession>();
    auto credentials = std::make_shared<AWSCredentialProvider>(
        AWSCredentialSource::fromKeys({"KEY", "SECRET", {}, {}}), std::move(services));
    return std::make_shared<S3Client>(credentials, "us-east-1", std::move(endpoint), "amazonaws.com");
}

} // namespace

TEST(S3Client, AddressesFollowTheStyleOfTheServiceAndEncodeEveryReservedByte)
{
    const auto aws = clientFor(std::nullopt);
    // The two closing slashes must vanish, or "/base//" joined with bucket and key would give a
    // path with empty parts.
    const auto other = clientFor(QUrl("http://127.0.0.1:9000/base//"));
    // On Amazon the bucket goes into the host name, except one with a dot such as my.photos: a
    // wildcard certificate covers a single label, so it goes into the path. A custom endpoint has
    // the bucket in the path as well. Slashes in a key are kept, so "//x" after the separator
    // gives "///x", but a slash in a query value becomes %2F. Query names come out sorted, and an
    // empty value keeps its "=", as request signing expects.
    const struct {
        std::shared_ptr<S3Client> client;
        std::optional<QString> bucket;
        std::optional<QString> key;
        QMap<QString, QString> query;
        const char* expected;
    } cases[] = {
        {aws, std::nullopt, std::nullopt, {}, "https://s3.eu-west-1.amazonaws.com/"},
        {aws, "photos", std::nullopt, {}, "https://photos.s3.eu-west-1.amazonaws.com/"},
        {aws, "my.photos", "a.jpg", {}, "https://s3.eu-west-1.amazonaws.com/my.photos/a.jpg"},
        {aws, "b", "a b/c+d/", {}, "https://b.s3.eu-west-1.amazonaws.com/a%20b/c%2Bd/"},
        {aws, "b", "//x", {}, "https://b.s3.eu-west-1.amazonaws.com///x"},
        {other, "b", "k", {}, "http://127.0.0.1:9000/base/b/k"},
        {other, std::nullopt, std::nullopt, {}, "http://127.0.0.1:9000/base"},
        {other, "b", std::nullopt, {{"versioning", ""}}, "http://127.0.0.1:9000/base/b?versioning="},
        {other,
         "b",
         std::nullopt,
         {{"prefix", "a/b c&d=e"}, {"list-type", "2"}},
         "http://127.0.0.1:9000/base/b?list-type=2&prefix=a%2Fb%20c%26d%3De"},
    };
    // The region passed here, not the client's own, ends up in the host. FullyEncoded matters
    // because the default form of toString decodes some escapes and would hide a wrong one.
    for (const auto& c : cases)
        EXPECT_EQ(c.client->makeURL(c.bucket, c.key, c.query, "eu-west-1").toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.expected));
    EXPECT_EQ(clientFor(QUrl("http://127.0.0.1:9000"))->makeURL(std::nullopt, std::nullopt, {}, "r").path(),
              "/");
}

TEST(S3Client, StatusesBecomeS3ErrorsAndOnlyWrongRegionAnswersNameARegion)
{
    const auto client = clientFor(std::nullopt);
    S3Response moved{
        QUrl("https://b.s3.us-east-1.amazonaws.com/"), 301, {{"x-amz-bucket-region", "us-east-1"}}, {}};
    // The answer names the region the client already uses, so there is nothing to correct and no
    // reason to send the same request again.
    EXPECT_FALSE(client->correctedRegion(moved, "b"));
    moved.headers["x-amz-bucket-region"] = "eu-west-1";
    EXPECT_EQ(client->correctedRegion(moved, "b"), "eu-west-1");
    // Here the hint comes from the error document instead of a header.
    const S3Response hinted{
        {}, 400, {}, "<Error><Code>AuthorizationHeaderMalformed</Code><Region>ap-south-1</Region></Error>"};
    EXPECT_EQ(client->correctedRegion(hinted, "b"), "ap-south-1");
    // The same header with a 403 is not taken as a hint: the status has to speak of a wrong region
    // too.
    const S3Response notAHint{{}, 403, {{"x-amz-bucket-region", "eu-west-1"}}, {}};
    EXPECT_FALSE(client->correctedRegion(notAHint, "b"));

    const auto rejected = s3ErrorOf([] {
        (void)S3Client::validate(
            {QUrl("http://h:1/"), 403, {}, "<Error><Code>SignatureDoesNotMatch</Code></Error>"});
    });
    // The error code in the body makes this a credentials error, and the host is reported without
    // its port.
    EXPECT_EQ(rejected.kind(), S3Error::Kind::invalidCredentials);
    EXPECT_EQ(rejected.message(), "SignatureDoesNotMatch");
    EXPECT_EQ(rejected.host(), "h");
    // A body that is no S3 error document must not hide the failure: the status is kept and the
    // code stays unset.
    const auto html = s3ErrorOf([] { (void)S3Client::validate({{}, 500, {}, "<html><body>down"}); });
    EXPECT_EQ(html.kind(), S3Error::Kind::requestFailed);
    EXPECT_EQ(html.statusCode(), 500);
    EXPECT_FALSE(html.code());
    // S3 can send status 200 before a long operation has ended and then report the failure in the
    // body, so the status alone does not prove success.
    const auto inside = s3ErrorOf([] {
        rejectErrorDocument(
            {{}, 200, {}, "<Error><Code>InternalError</Code><Message>later</Message></Error>"});
    });
    EXPECT_EQ(inside.statusCode(), 200);
    EXPECT_EQ(inside.code(), "InternalError");
    EXPECT_TRUE(inside.isRetryable()) << "S3's 500 inside a begun answer";
    EXPECT_FALSE(S3Error::requestFailed(200, QStringLiteral("InternalError"), std::nullopt).isRetryable())
        << "only a document inside the answer is one";
    // A long copy's answer keeps its connection with white space before the document.
    const auto padded = s3ErrorOf([] {
        // An XML declaration is only allowed at the very start of a document, so the padding has
        // to be skipped before parsing.
        rejectErrorDocument(
            {{},
             200,
             {},
             "  \n  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
             "<Message>Access Denied</Message></Error>"});
    });
    EXPECT_EQ(padded.code(), "AccessDenied");
    EXPECT_FALSE(padded.isRetryable());
    // These calls have no expectation because returning is the result: an exception would fail the
    // test.
    rejectErrorDocument({{}, 200, {}, "<CopyObjectResult/>"});
    rejectErrorDocument({{}, 200, {}, "  \n<?xml version=\"1.0\"?><CopyObjectResult/>"});
}

TEST(S3Destination, ResolvesEndpointsRegionsAndKeys)
{
    // Surrounding white space is trimmed and a missing scheme becomes https. Blank text counts as
    // no endpoint, whereas another scheme is an error that quotes the text as entered.
    EXPECT_EQ(S3Destination::endpointURL(QString(" \tminio.local:9000 ")), QUrl("https://minio.local:9000"));
    EXPECT_FALSE(S3Destination::endpointURL(QString("  ")));
    const auto ftp = s3ErrorOf([] { (void)S3Destination::endpointURL(QString("ftp://host")); });
    EXPECT_EQ(ftp.kind(), S3Error::Kind::invalidEndpoint);
    EXPECT_EQ(ftp.subject(), "ftp://host");

    // The fields are profile, access key ID, region, endpoint and bucket, in that order. "aws"
    // stands in the provider ID where an endpoint would.
    S3Destination keys{std::nullopt, "AKID", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(keys.providerID(), "s3://AKID@aws/");
    EXPECT_EQ(keys.title(), "S3");
    // The paths lead nowhere, so AWS files on the machine running the test cannot influence it,
    // and the region falls back to us-east-1.
    const auto resolved = keys.resolve(QString("secret"), "/nonexistent", "/nonexistent");
    EXPECT_EQ(resolved.region, "us-east-1");
    EXPECT_EQ(resolved.credentialSource.keys()->secretAccessKey, "secret");
    // A secret that is present but empty counts as missing.
    EXPECT_EQ(s3ErrorOf([&] { (void)keys.resolve(QString(), "/n", "/n"); }).kind(),
              S3Error::Kind::missingCredentials);

    const S3Destination profile{"work", std::nullopt, std::nullopt, " e ", "b"};
    EXPECT_EQ(profile.title(), "b");
    // The endpoint enters the ID exactly as stored, spaces included. The "profile:" mark keeps a
    // profile apart from an access key ID of the same name.
    EXPECT_EQ(profile.providerID(), "s3://profile:work@ e /b");
    EXPECT_EQ(S3Destination::fromJson(profile.toJson()), profile);
    EXPECT_FALSE(keys.toJson().contains("bucket"));
    const auto missing =
        s3ErrorOf([&] { (void)profile.resolve(std::nullopt, "/nonexistent", "/nonexistent"); });
    EXPECT_EQ(missing.profileName(), "work");
}

TEST(S3Service, PresetsFollowTheEndpoint)
{
    EXPECT_EQ(S3Service::forEndpoint(std::nullopt), S3Service::Case::amazon);
    // Host names match in any letter case and without a scheme, while the raw values tested below
    // are case-sensitive. The bare domain wasabisys.com does not select a preset.
    EXPECT_EQ(S3Service::forEndpoint(QString("ACCT.R2.CLOUDFLARESTORAGE.COM")),
              S3Service::Case::cloudflareR2);
    EXPECT_EQ(S3Service::forEndpoint(QString("https://s3.eu-central-003.backblazeb2.com")),
              S3Service::Case::backblazeB2);
    EXPECT_EQ(S3Service::forEndpoint(QString("wasabisys.com")), S3Service::Case::other);
    EXPECT_EQ(S3Service(S3Service::Case::backblazeB2).endpoint("us-west-004"),
              "https://s3.us-west-004.backblazeb2.com");
    // Amazon gives no endpoint, which is the same absence that forEndpoint reads as Amazon.
    EXPECT_FALSE(S3Service(S3Service::Case::amazon).endpoint("us-east-1"));
    EXPECT_TRUE(S3Service(S3Service::Case::digitalOceanSpaces).endpointFollowsRegion());
    EXPECT_EQ(S3Service::fromRawValue("amazon"), S3Service(S3Service::Case::amazon));
    EXPECT_FALSE(S3Service::fromRawValue("Amazon"));
    EXPECT_EQ(S3Service::allCases().size(), 6);
}

TEST(S3Paths, SplitJoinAndNameKeys)
{
    for (const QString path : {"/b", "/b/", "b"}) {
        EXPECT_EQ(S3FileSystemProvider::bucketAndKey(path).name, "b");
        EXPECT_EQ(S3FileSystemProvider::bucketAndKey(path).key, "");
    }
    // Extra slashes after the bucket and at the end fall away here, whereas makeURL keeps those of
    // the key it is given.
    EXPECT_EQ(S3FileSystemProvider::bucketAndKey("/b//x/y/").key, "x/y");
    // The root belongs to no bucket, so the name is unset rather than empty.
    EXPECT_FALSE(S3FileSystemProvider::bucketAndKey("/").name);
    EXPECT_EQ(S3FileSystemProvider::providerPath("my-bucket", "a/b/"), "/my-bucket/a/b");
    EXPECT_EQ(S3FileSystemProvider::providerPath("my-bucket", ""), "/my-bucket");
    EXPECT_EQ(S3FileSystemProvider::itemName("photos/2024/"), "2024");
    EXPECT_EQ(S3FileSystemProvider::itemName("//"), "");
    EXPECT_EQ(S3FileSystemProvider::storageClassName(std::nullopt), "Standard");
    EXPECT_EQ(S3FileSystemProvider::storageClassName(QString("GLACIER_IR")), "Glacier Instant Retrieval");
    // A storage class without a known name is shown as the server sent it.
    EXPECT_EQ(S3FileSystemProvider::storageClassName(QString("NEW_CLASS")), "NEW_CLASS");
    EXPECT_EQ(S3FileSystemProvider::contentTypeForKey("a/photo.png"), "image/png");
    EXPECT_EQ(S3FileSystemProvider::contentTypeForKey("a/README"), "application/octet-stream");
    EXPECT_EQ(S3FileSystemProvider::contentTypeForKey("x.unknownextension"), "application/octet-stream");
}

TEST(S3BucketName, RulesInOrder)
{
    // The last three names must pass: 1.2.3 has only three parts, and 256 is beyond the 255 that a
    // part of an IP address can hold.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"ab", "Use 3 to 63 characters."},
        {"My-Bucket", "Use only lowercase letters, numbers, dots and hyphens."},
        {"-bucket", "Start and end with a letter or number."},
        {"bucket-", "Start and end with a letter or number."},
        {"a..b", "Don’t use two dots in a row."},
        {"192.168.1.10", "Don’t use an IP address."},
        {"1.2.3", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"my.bucket-01", std::nullopt},
    };
    for (const auto& [name, problem] : cases)
        EXPECT_EQ(S3BucketName::problem(name), problem) << name.toStdString();
}

TEST(S3Limits, PartsGrowSoThatTheSizeFitsTheirCount)
{
    // At 16 MiB a part, 160'000 MiB fills exactly 10'000 parts. One byte more no longer fits, so
    // the part size grows to the next whole mebibyte, 17. With only two parts allowed, 40 MiB
    // needs 20 MiB each.
    const S3Limits limits;
    constexpr qint64 mebibyte = 1024 * 1024;
    EXPECT_EQ(limits.partSizeFor(0), 16 * mebibyte);
    EXPECT_EQ(limits.partSizeFor(160'000 * mebibyte), 16 * mebibyte);
    EXPECT_EQ(limits.partSizeFor(160'000 * mebibyte + 1), 17 * mebibyte);
    EXPECT_EQ(limits.partSizeFor(limits.maximumObjectSize), 525 * mebibyte);
    S3Limits fewParts;
    fewParts.maximumPartCount = 2;
    EXPECT_EQ(fewParts.partSizeFor(40 * mebibyte), 20 * mebibyte);
}

TEST(S3Module, SavedServersAreS3AddressesAndProvidersAnswerS3URLs)
{
    // The key and endpoint contain characters that have a meaning in URLs, so the round trip fails
    // if they are not escaped. The start path travels in the address without becoming part of the
    // destination.
    const S3Destination destination{std::nullopt, "AK+/=", "eu-west-1", "minio.local:9000/base?x", "b"};
    const QUrl address = destination.address("/b/start");
    EXPECT_EQ(address.scheme(), "s3");
    EXPECT_EQ(address.path(), "/b/start");
    EXPECT_EQ(S3Destination::fromAddress(address), destination);
    EXPECT_EQ(S3Destination::fromAddress(QUrl("s3:")), S3Destination{});

    // Must come before the lookups, which find the module by its kind in either letter case.
    registerPalleskS3();
    ASSERT_TRUE(ServerModules::module("S3"));
    EXPECT_EQ(ServerModules::module("s3")->kind, "s3");
    const auto provider = std::make_shared<S3FileSystemProvider>(
        "s3://AK@aws/", "S3", clientFor(std::nullopt), std::nullopt, "us-east-1");
    EXPECT_EQ(ServerModules::kindOf(*provider), "s3");
    // An item's URL has the bucket as host and the key as path; neither the access key nor the
    // server from the provider ID appears in it.
    EXPECT_EQ(provider->url("/photos/2024/a b.jpg")->toString(QUrl::FullyEncoded),
              "s3://photos/2024/a%20b.jpg");
    EXPECT_EQ(provider->url("/photos")->toString(), "s3://photos");
}

TEST(S3Retries, WaitsDoubleWithinTheirJitterAndHonourRetryAfter)
{
    using namespace std::chrono_literals;
    // The second wait doubles to 200 ms; the third would be 400 ms and is cut to 300. The four
    // tries include the first one, so there are at most three waits.
    S3Retries retries;
    retries.tries = 4;
    retries.firstWait = 100ms;
    retries.longestWait = 300ms;
    // A fixed time in UTC makes the dates below exact: from 12:30:45 to 12:31:00 is 15 seconds.
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 30, 45), Qt::UTC);
    // Between half and all of a wait that doubles up to the longest, and none after the last try.
    const std::chrono::milliseconds ceilings[] = {100ms, 200ms, 300ms};
    for (int tried = 1; tried <= 3; ++tried) {
        // The wait is random within its range, so a single draw could pass by luck.
        for (int draw = 0; draw < 20; ++draw) {
            const auto wait = retries.waitAfter(tried, std::nullopt, now);
            ASSERT_TRUE(wait) << tried;
            EXPECT_GE(*wait, ceilings[tried - 1] / 2);
            EXPECT_LE(*wait, ceilings[tried - 1]);
        }
    }
    EXPECT_FALSE(retries.waitAfter(4, std::nullopt, now));

    // The two seconds asked for go beyond longestWait, which therefore limits only the back-off.
    // Waits the server names have a bound of their own, which lets 15 seconds through and refuses
    // 31.
    const struct {
        const char* retryAfter;
        std::optional<std::chrono::milliseconds> atLeast;
    } cases[] = {
        {"2", 2000ms},
        {"Wed, 01 May 2024 12:31:00 GMT", 15000ms},
        {"Wed, 01 May 2024 12:00:00 GMT", 0ms}, // passed: the back-off alone
        {"soon", 0ms},                          // unreadable: the back-off alone
        {"31", std::nullopt},                   // longer than any wait taken: no more tries
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retryAfter);
        const auto wait = retries.waitAfter(1, QString::fromLatin1(c.retryAfter), now);
        ASSERT_EQ(wait.has_value(), c.atLeast.has_value());
        if (wait) {
            // After the first try the back-off lies between 50 and 100 ms, and the longer of it
            // and the server's wait counts. For "2" both bounds are 2000 ms, so the wait must be
            // exact; for a passed date only the range from 50 to 100 ms remains.
            EXPECT_GE(*wait, std::max(*c.atLeast, 50ms));
            EXPECT_LE(*wait, std::max(*c.atLeast, 100ms));
        }
    }
}
