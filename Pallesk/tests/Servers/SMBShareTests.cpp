#include "SMBShareMounter.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

TEST(SMBDestinationTest, TypedAddressesParse)
{
    struct Case {
        const char* address;
        std::optional<QString> share;
        std::optional<QString> user;
        std::optional<SMBDestination> parsed;
    };
    const Case cases[] = {
        {"nas", {}, {}, SMBDestination{"nas", {}, {}}},
        {" smb://nas\t", {}, {}, SMBDestination{"nas", {}, {}}},
        {"SMB://jo:secret@nas/Media/Photos", {}, {}, SMBDestination{"nas", "Media", "jo"}},
        {"nas/Media", QStringLiteral("Other"), {}, SMBDestination{"nas", "Other", {}}},
        {"nas/Media", QString(), QStringLiteral("kim"), SMBDestination{"nas", "", "kim"}},
        {"nas:4450/share", {}, {}, SMBDestination{"nas:4450", "share", {}}},
        {"   ", {}, {}, std::nullopt},
        {"smb://", {}, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SMBDestination::parse(QString::fromUtf8(c.address), c.share, c.user), c.parsed)
            << c.address;

    EXPECT_EQ(SMBDestination({"nas:4450", "My Share", "jo é"}).url()->toString(QUrl::FullyEncoded),
              "smb://jo%20%C3%A9@nas:4450/My%20Share");
    EXPECT_EQ(SMBDestination({"nas", {}, {}}).url()->toString(QUrl::FullyEncoded), "smb://nas");
}

TEST(SMBDestinationTest, MountedSharesMatchByHostAndShareInAnyCase)
{
    struct Case {
        const char* url;
        const char* host;
        std::optional<QString> share;
        bool same;
    };
    const Case cases[] = {
        {"smb://NAS/media", "nas", QStringLiteral("Media"), true},
        {"smb://someone@nas/Media/sub", "nas", QStringLiteral("media"), true},
        {"SMB://nas/Media", "nas", QStringLiteral("Media"), true},
        {"smb://nas/Media", "nas", std::nullopt, false},
        {"smb://nas/", "nas", QStringLiteral("Media"), false},
        {"smb://other/Media", "nas", QStringLiteral("Media"), false},
        {"afp://nas/Media", "nas", QStringLiteral("Media"), false},
        {"smb://nas:4450/Media", "nas:4450", QStringLiteral("Media"), true},
        {"smb://nas/Media", "nas:4450", QStringLiteral("Media"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            SMBShareMounter::isSameShare(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.host), c.share),
            c.same)
            << c.url << " " << c.host;
}

TEST(SMBDestinationTest, MountErrorTexts)
{
    const auto invalid = SMBMountError::invalidAddress(QStringLiteral("nas"));
    EXPECT_EQ(invalid.description(), "“nas” isn’t a server address Pallesk can connect to.");
    EXPECT_EQ(invalid.recoverySuggestion(),
              "Enter a name such as nas.local, an IP address, or an smb:// address.");
    const auto failed =
        SMBMountError::failed(QStringLiteral("Media on nas"), QStringLiteral("No route to host"));
    EXPECT_EQ(failed.description(), "Couldn’t connect to “Media on nas”.");
    EXPECT_EQ(failed.recoverySuggestion(), "No route to host");
}

} // namespace
