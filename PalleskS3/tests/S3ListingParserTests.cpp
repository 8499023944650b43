/*
 * Feeds short handwritten S3 answers to the parser and compares what comes back, without a server
 * or a network. The listing tests wrap a fragment in a root element with one of two helpers, then
 * pass the body and a key prefix to the parser; the bucket and delete tests write their whole body
 * themselves. A listing or delete result can be absent, while a bucket list is a plain list that
 * is merely empty. The tests share no state, so they can run in any order.
 */
#include "S3ListingParser.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// This root declares the S3 namespace, while the bucket and delete bodies further down have none,
// so elements must be found by local name in both forms.
QByteArray objectListing(const QByteArray& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>b</Name>" +
           inside + "</ListBucketResult>";
}

// Has no XML declaration, unlike the object listing, so bodies are covered with and without one.
// The root's name matters: it is what makes a page a version listing.
QByteArray versionListing(const QByteArray& inside)
{
    return "<ListVersionsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">" + inside +
           "</ListVersionsResult>";
}

} // namespace

TEST(S3ListingParser, ObjectListingKeepsOnlyWhatLiesWithinThePrefix)
{
    // The filter is the second argument. The Prefix element directly under the root only echoes
    // the request and must not turn up among the common prefixes, though its element name is the
    // same as theirs.
    const auto page = S3ListingParser::parseObjectListing(
        objectListing("<Prefix>docs/</Prefix>"
                      "<Contents><Key>docs/a.txt</Key><Size>12</Size>"
                      "<LastModified>2024-05-01T10:20:30.000Z</LastModified></Contents>"
                      "<Contents><Key>docs/no size</Key><LastModified>yesterday</LastModified></Contents>"
                      "<Contents><Key>other/x</Key><Size>1</Size></Contents>"
                      "<Contents><Size>3</Size></Contents>"
                      "<Contents><Key>docs/bad size</Key><Size>12x</Size></Contents>"
                      "<CommonPrefixes><Prefix>docs/sub/</Prefix></CommonPrefixes>"
                      "<CommonPrefixes><Prefix>elsewhere/</Prefix></CommonPrefixes>"
                      "<CommonPrefixes></CommonPrefixes>"),
        QStringLiteral("docs/"));
    ASSERT_TRUE(page);
    // Three of five Contents survive: other/x lies outside the prefix and one has no key. A bad
    // field does not cost the entry: a missing size and "12x" both read as 0, and "yesterday"
    // leaves the date unset.
    const QList<S3ObjectEntry> expected{
        S3ObjectEntry{"docs/a.txt", 12, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), QTimeZone::utc())},
        S3ObjectEntry{"docs/no size", 0, std::nullopt},
        S3ObjectEntry{"docs/bad size", 0, std::nullopt},
    };
    EXPECT_EQ(page->entries, expected);
    EXPECT_EQ(page->commonPrefixes, QStringList{"docs/sub/"});
    // The body has no IsTruncated element, which counts as a complete listing.
    EXPECT_FALSE(page->nextContinuationToken);
}

TEST(S3ListingParser, ObjectListingGoesOnOnlyWhenTruncated)
{
    // Both the flag and the token are needed. A token beside "false", or with no flag at all, is
    // ignored, so a caller that pages on the token stops there.
    const struct {
        const char* inside;
        std::optional<QString> token;
    } cases[] = {
        {"<IsTruncated>true</IsTruncated><NextContinuationToken>t1</NextContinuationToken>", QString("t1")},
        {"<IsTruncated>false</IsTruncated><NextContinuationToken>t1</NextContinuationToken>", std::nullopt},
        {"<NextContinuationToken>t1</NextContinuationToken>", std::nullopt},
        {"<IsTruncated>true</IsTruncated>", std::nullopt},
    };
    for (const auto& row : cases) {
        const auto page = S3ListingParser::parseObjectListing(objectListing(row.inside), {});
        ASSERT_TRUE(page) << row.inside;
        EXPECT_EQ(page->nextContinuationToken, row.token) << row.inside;
    }
}

TEST(S3ListingParser, UnreadableAnswersSayNothing)
{
    // The last body is well-formed XML, but it declares an entity of its own; it is refused like
    // the broken ones rather than expanded.
    for (const QByteArray& body : {QByteArray(), QByteArray("<ListBucketResult>"), QByteArray("not xml"),
                                   QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")}) {
        EXPECT_FALSE(S3ListingParser::parseObjectListing(body, {})) << body.constData();
        EXPECT_FALSE(S3ListingParser::parseVersionListing(body, {})) << body.constData();
        EXPECT_TRUE(S3ListingParser::parseBucketList(body).isEmpty()) << body.constData();
        // No value is also what a delete answer without failures gives, so this result alone does
        // not tell the two apart.
        EXPECT_FALSE(S3ListingParser::parseDeleteResult(body)) << body.constData();
    }
}

TEST(S3ListingParser, BucketListNamesEachBucketAndItsRegion)
{
    const QByteArray body =
        "<ListAllMyBucketsResult><Owner><ID>1</ID></Owner><Buckets>"
        "<Bucket><Name>first</Name><CreationDate>2024-01-01T00:00:00Z</CreationDate></Bucket>"
        "<Bucket><CreationDate>2024-01-01T00:00:00Z</CreationDate></Bucket>"
        "<Bucket><Name>second</Name><BucketRegion>eu-west-1</BucketRegion></Bucket>"
        "</Buckets></ListAllMyBucketsResult>";
    // The nameless bucket is skipped, and a missing region stays unset instead of becoming an
    // empty string.
    const QList<S3ListedBucket> expected{{"first", std::nullopt}, {"second", QString("eu-west-1")}};
    EXPECT_EQ(S3ListingParser::parseBucketList(body), expected);
    EXPECT_TRUE(S3ListingParser::parseBucketList("<ListAllMyBucketsResult/>").isEmpty());
}

TEST(S3ListingParser, VersionListingReadsVersionsAndMarkersInDocumentOrder)
{
    // The prefix is a plain start of the key, not a folder: "a" admits a.txt, ab and a/, but not
    // b.txt or z/. The version without a key is dropped too, which leaves three of the five
    // entries.
    const auto page = S3ListingParser::parseVersionListing(
        versionListing("<Name>b</Name><Prefix>a</Prefix>"
                       "<Version><Key>a.txt</Key><VersionId>v2</VersionId><IsLatest>false</IsLatest>"
                       "<LastModified>2024-05-01T10:20:30Z</LastModified><Size>7</Size></Version>"
                       "<DeleteMarker><Key>a.txt</Key><VersionId>m1</VersionId><IsLatest>true</IsLatest>"
                       "</DeleteMarker>"
                       "<Version><Key>ab</Key><Size>3</Size></Version>"
                       "<Version><Key>b.txt</Key><VersionId>v9</VersionId></Version>"
                       "<Version><VersionId>v0</VersionId></Version>"
                       "<CommonPrefixes><Prefix>a/</Prefix></CommonPrefixes>"
                       "<CommonPrefixes><Prefix>z/</Prefix></CommonPrefixes>"),
        QStringLiteral("a"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVersionListing);
    ASSERT_EQ(page->entries.size(), 3);
    EXPECT_EQ(page->entries[0].key, "a.txt");
    // This date has no fraction of a second, while the object listing above has ".000"; both forms
    // must give the same UTC time.
    EXPECT_EQ(page->entries[0].version,
              (FileVersion{"v2", QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), QTimeZone::utc()), 7, false,
                           false}));
    // A delete marker carries no size, hence 0. Both flags are true because the element is a
    // marker and its IsLatest says true.
    EXPECT_EQ(page->entries[1].version, (FileVersion{"m1", std::nullopt, 0, true, true}));
    // A version written while versioning was off has the identifier "null".
    EXPECT_EQ(page->entries[2].key, "ab");
    EXPECT_EQ(page->entries[2].version, (FileVersion{"null", std::nullopt, 3, false, false}));
    EXPECT_EQ(page->prefixes, QStringList{"a/"});
    EXPECT_FALSE(page->nextKeyMarker);
    EXPECT_FALSE(page->nextVersionIDMarker);
}

TEST(S3ListingParser, VersionListingGoesOnOnlyWhenTruncatedWithAKeyMarker)
{
    // The key marker decides. A version marker that comes alone is dropped, since S3 takes one
    // only together with a key marker.
    const struct {
        const char* inside;
        std::optional<QString> keyMarker;
        std::optional<QString> versionMarker;
    } cases[] = {
        {"<IsTruncated>true</IsTruncated><NextKeyMarker>k</NextKeyMarker>"
         "<NextVersionIdMarker>v</NextVersionIdMarker>",
         QString("k"), QString("v")},
        {"<IsTruncated>true</IsTruncated><NextKeyMarker>k</NextKeyMarker>", QString("k"), std::nullopt},
        {"<IsTruncated>true</IsTruncated><NextVersionIdMarker>v</NextVersionIdMarker>", std::nullopt,
         std::nullopt},
        {"<IsTruncated>false</IsTruncated><NextKeyMarker>k</NextKeyMarker>", std::nullopt, std::nullopt},
    };
    for (const auto& row : cases) {
        const auto page = S3ListingParser::parseVersionListing(versionListing(row.inside), {});
        ASSERT_TRUE(page) << row.inside;
        EXPECT_EQ(page->nextKeyMarker, row.keyMarker) << row.inside;
        EXPECT_EQ(page->nextVersionIDMarker, row.versionMarker) << row.inside;
    }
}

TEST(S3ListingParser, AnotherDocumentIsNoVersionListing)
{
    const auto page = S3ListingParser::parseVersionListing(
        objectListing("<Contents><Key>a</Key></Contents><IsTruncated>true</IsTruncated>"
                      "<NextKeyMarker>a</NextKeyMarker>"),
        {});
    // The body is readable, so there is a page; only isVersionListing tells it from a real version
    // listing that happens to be empty. Its entries and its key marker are left out even though
    // the answer claims to be truncated.
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isVersionListing);
    EXPECT_TRUE(page->entries.isEmpty());
    EXPECT_FALSE(page->nextKeyMarker);
}

TEST(S3ListingParser, DeleteResultReportsItsFirstFailure)
{
    // The key is put before the message, as in "b: Access Denied", and left out along with its
    // colon when absent. Of two errors the first in the document wins, so c is not reported. A
    // missing code stays unset, but a missing message becomes an empty text.
    const struct {
        const char* body;
        std::optional<S3DeleteFailure> failure;
    } cases[] = {
        {"<DeleteResult/>", std::nullopt},
        {"<DeleteResult><Deleted><Key>a</Key></Deleted></DeleteResult>", std::nullopt},
        {"<DeleteResult><Deleted><Key>a</Key></Deleted>"
         "<Error><Key>b</Key><Code>AccessDenied</Code><Message>Access Denied</Message></Error>"
         "<Error><Key>c</Key><Code>InternalError</Code><Message>later</Message></Error></DeleteResult>",
         S3DeleteFailure{QString("AccessDenied"), "b: Access Denied"}},
        {"<DeleteResult><Error><Message>no key</Message></Error></DeleteResult>",
         S3DeleteFailure{std::nullopt, "no key"}},
        {"<DeleteResult><Error><Code>X</Code></Error></DeleteResult>", S3DeleteFailure{QString("X"), ""}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(S3ListingParser::parseDeleteResult(row.body), row.failure) << row.body;
}
