#include "S3Dates.h"
#include "S3XMLElement.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(S3XMLElement, BuildsTheTreeAsWritten)
{
    const auto root = S3XMLElement::parse(
        "<?xml version=\"1.0\"?>\n<!-- c --><ListBucketResult "
        "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">\n"
        "  <Name>b</Name><Empty/><Key>a &amp; b &#x263A;<![CDATA[<hidden>]]> c</Key>\n"
        "  <s3:Owner xmlns:s3=\"urn:x\"><ID>1</ID></s3:Owner><Key>second</Key>\n</ListBucketResult>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "ListBucketResult");
    EXPECT_EQ(root->child("Empty")->text, "");
    EXPECT_EQ(root->child("Key")->text, QString::fromUtf8("a & b \xe2\x98\xba c"));
    EXPECT_EQ(root->allChildren("Key").size(), 2);
    EXPECT_FALSE(root->child("Owner"));
    EXPECT_EQ(root->child("s3:Owner")->child("ID")->text, "1");
    EXPECT_EQ(root->text, "\n  \n  \n");
    EXPECT_FALSE(root->child("Missing"));
}

TEST(S3XMLElement, RefusesWhatIsNotAPlainDocument)
{
    for (const char* body : {"", "not xml", "<a><b></a>", "<a>",
                             "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "<a>&undeclared;</a>"})
        EXPECT_FALSE(S3XMLElement::parse(body)) << body;
}

TEST(S3XMLElement, BatchDeleteEntries)
{
    EXPECT_EQ(batchDeleteEntry("a<b&c", std::nullopt), "<Object><Key>a&lt;b&amp;c</Key></Object>");
    EXPECT_EQ(batchDeleteEntry("plain/key", QString("v\"1'>")),
              "<Object><Key>plain/key</Key><VersionId>v&quot;1&apos;&gt;</VersionId></Object>");
}

TEST(S3Dates, ParsesTheFormsS3AndHTTPWrite)
{
    const QDateTime moment(QDate(2024, 5, 1), QTime(12, 30, 45), QTimeZone::utc());
    EXPECT_EQ(parseISO8601Date("2024-05-01T12:30:45.123Z"), moment.addMSecs(123));
    EXPECT_EQ(parseISO8601Date("2024-05-01T12:30:45Z"), moment);
    EXPECT_EQ(parseISO8601Date("2024-05-01T14:30:45+02:00"), moment);
    EXPECT_EQ(parseISO8601Date("2024-05-01T14:30:45.000+0200"), moment);
    for (const char* text : {"2024-05-01", "2024-05-01 12:30:45Z", "2024-13-01T12:30:45Z", "", "yesterday"})
        EXPECT_FALSE(parseISO8601Date(text)) << text;

    EXPECT_EQ(parseInternetDateTime("2024-05-01T12:30:45.5+00:00"), moment.addMSecs(500));
    EXPECT_EQ(parseHTTPDate("Wed, 01 May 2024 12:30:45 GMT"), moment);
    EXPECT_FALSE(parseHTTPDate("Mi, 01 Mai 2024 12:30:45 GMT"));
    EXPECT_EQ(internetDateTime(moment.addMSecs(999).toOffsetFromUtc(3600)), "2024-05-01T12:30:45Z");
}
