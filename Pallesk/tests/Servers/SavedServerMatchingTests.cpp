#include "Defaults.h"
#include "S3Destination.h"
#include "SMBDestination.h"
#include "SSHDestination.h"
#include "SavedServerStore.h"
#include "TemporaryFolder.h"
#include "WebDAVDestination.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

SSHDestination ssh(const char* host, std::optional<QString> user = std::nullopt,
                   std::optional<int> port = std::nullopt)
{
    return SSHDestination{QString::fromUtf8(host), std::move(user), port, std::nullopt};
}

S3Destination s3(std::optional<QString> bucket)
{
    return S3Destination{{}, QStringLiteral("AK"), {}, {}, std::move(bucket)};
}

TEST(SavedServerMatchingTest, MatchScores)
{
    struct Case {
        ServerDestination destination;
        const char* url;
        std::optional<int> score;
    };
    const Case cases[] = {
        {ssh("Box.Example"), "sftp://box.example/x", 0},
        {ssh("box", QStringLiteral("jo")), "ssh://jo@BOX", 1},
        {ssh("box", QStringLiteral("jo")), "sftp://Jo@box", std::nullopt},
        {ssh("box", QStringLiteral("jo")), "sftp://box", 0},
        {ssh("box"), "sftp://jo@box", 0},
        {ssh("box", {}, 2222), "sftp://box", 0},
        {ssh("box", {}, 2222), "sftp://box:22", std::nullopt},
        {ssh("box"), "sftp://box:22", 0},
        {ssh("box"), "ftp://box", std::nullopt},
        {ssh("box"), "sftp:/no-host", std::nullopt},
        {s3(std::nullopt), "s3://anything/a", 0},
        {s3(QStringLiteral("Photos")), "s3://photos/a", 1},
        {s3(QStringLiteral("photos")), "s3://other/a", std::nullopt},
        {SMBDestination{QStringLiteral("box"), {}, {}}, "smb://box", std::nullopt},
        {*WebDAVDestination::parse(QStringLiteral("https://box/"), std::nullopt), "https://box",
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::matchScore(c.destination, QUrl(QString::fromUtf8(c.url))), c.score)
            << c.url;
}

TEST(SavedServerMatchingTest, BestMatchPrefersAHigherScoreThenTheEarliest)
{
    Testing::TemporaryFolder folder;
    Defaults defaults(QStringLiteral("test.matching"), folder.path());
    SavedServerStore store(defaults);
    const SavedServer anyone{QUuid::createUuid(), QStringLiteral("Anyone"), ssh("box")};
    const SavedServer alsoAnyone{QUuid::createUuid(), QStringLiteral("Also"), ssh("box", {}, 22)};
    const SavedServer jo{QUuid::createUuid(), QStringLiteral("Jo"), ssh("box", QStringLiteral("jo"))};
    for (const auto& server : {anyone, alsoAnyone, jo})
        store.addIfNew(server);

    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://jo@box")))->first.id, jo.id);
    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://jo@box")))->second, 1);
    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://box")))->first.id, anyone.id);
    EXPECT_EQ(store.bestMatch(QUrl(QStringLiteral("sftp://elsewhere"))), std::nullopt);
}

TEST(SavedServerMatchingTest, ProviderPaths)
{
    struct Case {
        const char* url;
        const char* home;
        const char* path;
    };
    const Case cases[] = {
        {"sftp://box", "/home/u", "/home/u"},
        {"sftp://box/", "/home/u", "/home/u"},
        {"sftp://box/~", "/home/u", "/home/u"},
        {"sftp://box/~/docs", "/home/u", "/home/u/docs"},
        {"sftp://box/~/docs/", "/", "/docs"},
        {"sftp://box/~foo", "/home/u", "/~foo"},
        {"sftp://box/srv/a%20b/", "/home/u", "/srv/a b"},
        {"sftp://box/a//b", "/home/u", "/a//b"},
        {"S3://bucket/a/b", "/", "/bucket/a/b"},
        {"s3://bucket", "/", "/bucket"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::providerPath(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.path))
            << c.url;
}

TEST(SavedServerMatchingTest, WebAddressesAreNormalisedOrRefused)
{
    EXPECT_EQ(SavedServer::normalizedWebAddress(QStringLiteral(" \tfiles.example/pub//\u00a0")),
              "https://files.example/pub");
    EXPECT_EQ(SavedServer::normalizedWebAddress(QStringLiteral("HTTP://files.example:8080/")),
              "http://files.example:8080");
    EXPECT_EQ(SavedServer::normalizedWebAddress(QStringLiteral("  ")), std::nullopt);
    for (const char* bad : {"ftp://files.example", "https://", "http:///path"})
        EXPECT_THROW((void)SavedServer::normalizedWebAddress(QString::fromUtf8(bad)),
                     SavedServer::InvalidWebAddress)
            << bad;
    EXPECT_EQ(trimmingTrailing(QStringLiteral("a/b///"), QStringLiteral("/")), "a/b");
    EXPECT_EQ(trimmingTrailing(QStringLiteral("xabab"), QStringLiteral("ab")), "x");
}

TEST(SavedServerMatchingTest, WebURLsOfServerItems)
{
    SavedServer server{QUuid::createUuid(), {}, ssh("box")};
    EXPECT_EQ(server.webURL(QStringLiteral("/var/www/a")), std::nullopt);
    server.webAddress = QStringLiteral("https://w.example");
    server.webFolderPath = QStringLiteral("/var/www/");
    struct Case {
        const char* path;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {"/var/www/a b/c.txt", QStringLiteral("https://w.example/a%20b/c.txt")},
        {"/var/www", QStringLiteral("https://w.example/")},
        {"/var/www/", QStringLiteral("https://w.example/")},
        {"/var/www/é#?", QStringLiteral("https://w.example/%C3%A9%23%3F")},
        {"/var/wwwx", std::nullopt},
        {"/var", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = server.webURL(QString::fromUtf8(c.path));
        EXPECT_EQ(url ? std::optional(url->toString(QUrl::FullyEncoded)) : std::nullopt, c.url) << c.path;
    }
    server.webFolderPath.reset();
    EXPECT_EQ(server.webURL(QStringLiteral("/x"))->toString(), "https://w.example/x");

    SavedServer bucket{QUuid::createUuid(), {}, s3(std::nullopt)};
    bucket.webAddress = QStringLiteral("https://cdn.example");
    bucket.webFolderPath = QStringLiteral("/elsewhere");
    EXPECT_EQ(bucket.webURL(QStringLiteral("/bucket/dir/f"))->toString(), "https://cdn.example/dir/f");
    EXPECT_EQ(bucket.webURL(QStringLiteral("/bucket"))->toString(), "https://cdn.example/");
}

} // namespace
