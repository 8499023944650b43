// Matching typed addresses and web addresses of saved servers; each kind's own cases are beside it
// (Pallesk/tests/ServerKinds/<Kind>).
#include "Defaults.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// An smb: address gets no score even when it names the very host, because the SMB kind has no
// schemes. No score is std::nullopt, not 0.
TEST(SavedServerMatchingTest, MatchScores)
{
    struct Case {
        ServerDestination destination;
        const char* url;
        std::optional<int> score;
    };
    const Case cases[] = {
        {SMBDestination{QStringLiteral("box"), {}, {}}, "smb://box", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::matchScore(c.destination, QUrl(QString::fromUtf8(c.url))), c.score)
            << c.url;
}

TEST(SavedServerMatchingTest, WebAddressesAreNormalisedOrRefused)
{
    // Outer white space goes, the no-break space included, then the trailing slashes, and https is
    // put in front where no scheme was typed.
    EXPECT_EQ(SavedServer::normalizedWebAddress(QStringLiteral(" \tfiles.example/pub//\u00a0")),
              "https://files.example/pub");
    // A typed http scheme is kept, in lower case, along with its port.
    EXPECT_EQ(SavedServer::normalizedWebAddress(QStringLiteral("HTTP://files.example:8080/")),
              "http://files.example:8080");
    // Blank text means no address and gives std::nullopt, whereas text that cannot be a web
    // address throws.
    EXPECT_EQ(SavedServer::normalizedWebAddress(QStringLiteral("  ")), std::nullopt);
    for (const char* bad : {"ftp://files.example", "https://", "http:///path"})
        EXPECT_THROW((void)SavedServer::normalizedWebAddress(QString::fromUtf8(bad)),
                     SavedServer::InvalidWebAddress)
            << bad;
    EXPECT_EQ(trimmingTrailing(QStringLiteral("a/b///"), QStringLiteral("/")), "a/b");
    // The suffix is removed as a whole and repeatedly: "xabab" loses "ab" twice.
    EXPECT_EQ(trimmingTrailing(QStringLiteral("xabab"), QStringLiteral("ab")), "x");
}

TEST(SavedServerMatchingTest, WebURLsOfServerItems)
{
    SavedServer server{QUuid::createUuid(), {}, SMBDestination{QStringLiteral("box"), {}, {}}};
    EXPECT_EQ(server.webURL(QStringLiteral("/var/www/a")), std::nullopt);
    server.webAddress = QStringLiteral("https://w.example");
    server.webFolderPath = QStringLiteral("/var/www/");
    struct Case {
        const char* path;
        std::optional<QString> url;
    };
    // The folder matches by whole path components, so "/var/wwwx" is outside "/var/www/". The
    // folder itself maps to the root with or without its slash, and # and ? are encoded so that
    // they stay part of the path.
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
        // Full encoding is asked for because QUrl by default turns %20 back into a space.
        EXPECT_EQ(url ? std::optional(url->toString(QUrl::FullyEncoded)) : std::nullopt, c.url) << c.path;
    }
    // With no folder set, the whole server path follows the web address.
    server.webFolderPath.reset();
    EXPECT_EQ(server.webURL(QStringLiteral("/x"))->toString(), "https://w.example/x");
}

} // namespace
