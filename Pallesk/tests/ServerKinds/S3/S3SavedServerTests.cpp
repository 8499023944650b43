// S3 destinations as saved servers: how they match addresses and paths, their web paths, names and
// provider ids.
#include "S3Destination.h"
#include "SavedServerStore.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Builds a destination with the key "AK" and nothing else but the bucket. Without a bucket it
// stands for the whole account.
S3Destination s3(std::optional<QString> bucket)
{
    return S3Destination{{}, QStringLiteral("AK"), {}, {}, std::move(bucket)};
}

TEST(S3SavedServerTest, MatchScores)
{
    // No score means no match. An account without a bucket matches any bucket with 0, and the
    // bound bucket itself gives 1. "Photos" still matches although QUrl lower-cases the host.
    struct Case {
        ServerDestination destination;
        const char* url;
        std::optional<int> score;
    };
    const Case cases[] = {
        {s3(std::nullopt), "s3://anything/a", 0},
        {s3(QStringLiteral("Photos")), "s3://photos/a", 1},
        {s3(QStringLiteral("photos")), "s3://other/a", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::matchScore(c.destination, QUrl(QString::fromUtf8(c.url))), c.score)
            << c.url;
}

TEST(S3SavedServerTest, ProviderPaths)
{
    struct Case {
        const char* url;
        const char* home;
        const char* path;
    };
    const Case cases[] = {
        {"S3://bucket/a/b", "/", "/bucket/a/b"},
        {"s3://bucket", "/", "/bucket"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::providerPath(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.path))
            << c.url;
}

// Web paths leave the bucket out.
TEST(S3SavedServerTest, WebURLsOfBucketItems)
{
    // webFolderPath is set to a folder that turns up in neither result: for S3 just the bucket's
    // name is cut off, and the bucket itself gives "/".
    SavedServer bucket{QUuid::createUuid(), {}, s3(std::nullopt)};
    bucket.webAddress = QStringLiteral("https://cdn.example");
    bucket.webFolderPath = QStringLiteral("/elsewhere");
    EXPECT_EQ(bucket.webURL(QStringLiteral("/bucket/dir/f"))->toString(), "https://cdn.example/dir/f");
    EXPECT_EQ(bucket.webURL(QStringLiteral("/bucket"))->toString(), "https://cdn.example/");
}

TEST(S3SavedServerTest, DisplayNamesAndProviderIDs)
{
    // A profile shows up in both name and id. With a key and a bucket, the bucket is the name and
    // the id holds both.
    struct Case {
        ServerDestination destination;
        const char* displayName;
        const char* providerID;
    };
    const Case cases[] = {
        {S3Destination{QStringLiteral("work"), {}, {}, {}, {}}, "S3 (work)", "s3://profile:work@aws/"},
        {S3Destination{{}, QStringLiteral("AK"), {}, {}, QStringLiteral("photos")}, "photos",
         "s3://AK@aws/photos"},
    };
    for (const auto& c : cases) {
        const SavedServer unnamed{QUuid::createUuid(), QString(), c.destination};
        EXPECT_EQ(unnamed.displayName(), c.displayName);
        EXPECT_EQ(unnamed.providerID(), c.providerID);
        // A name that was given wins over the one made from the destination.
        SavedServer named = unnamed;
        named.name = QStringLiteral("Named");
        EXPECT_EQ(named.displayName(), "Named");
    }
}

} // namespace
