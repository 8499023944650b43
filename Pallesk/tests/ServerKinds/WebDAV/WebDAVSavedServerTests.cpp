// WebDAV destinations as saved servers: they match no typed address; their names and provider ids.
#include "SavedServerStore.h"
#include "WebDAVDestination.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// A WebDAV destination gives no score even for a URL that names its own host, as in the one case
// here; nullopt means no match, not a low score.
TEST(WebDAVSavedServerTest, MatchScores)
{
    struct Case {
        ServerDestination destination;
        const char* url;
        std::optional<int> score;
    };
    const Case cases[] = {
        {*WebDAVDestination::parse(QStringLiteral("https://box/"), std::nullopt), "https://box",
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedServerStore::matchScore(c.destination, QUrl(QString::fromUtf8(c.url))), c.score)
            << c.url;
}

TEST(WebDAVSavedServerTest, DisplayNameAndProviderID)
{
    struct Case {
        ServerDestination destination;
        const char* displayName;
        const char* providerID;
    };
    const Case cases[] = {
        {*WebDAVDestination::parse(QStringLiteral("https://dav.example/files/"), QStringLiteral("u")),
         "u@dav.example", "webdav:u@https://dav.example/files/"},
    };
    for (const auto& c : cases) {
        // The empty name is what makes displayName() fall back to the destination.
        const SavedServer unnamed{QUuid::createUuid(), QString(), c.destination};
        EXPECT_EQ(unnamed.displayName(), c.displayName);
        EXPECT_EQ(unnamed.providerID(), c.providerID);
        SavedServer named = unnamed;
        named.name = QStringLiteral("Named");
        EXPECT_EQ(named.displayName(), "Named");
    }
}

} // namespace
