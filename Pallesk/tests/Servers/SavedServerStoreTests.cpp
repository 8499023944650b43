/*
 * Checks how a saved server is read from and written to JSON, and which display name and provider
 * ID it derives from its destination. The tests work on SavedServer values directly and add
 * nothing to a store. Reading is all or nothing: a missing required member or an optional one of
 * the wrong type gives no server, while a transfer count that is merely out of range is accepted
 * and limited on use.
 */
#include "Defaults.h"
#include "NotificationCenter.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "SavedServerStoreTest.h"
#include "TemporaryFolder.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

SavedServer server(ServerDestination destination, const QString& name = {})
{
    return SavedServer{QUuid::createUuid(), name, std::move(destination)};
}

TEST_F(SavedServerStoreTest, UnreadableObjects)
{
    // Each object has one defect: an empty destination, a malformed id, no name, a number as
    // folder path, text as a limit, an icon with only a colour.
    const char* cases[] = {
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {}})",
        R"({"id": "not-a-uuid", "name": "", "destination": {"smb": {"host": "s"}}})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "destination": {"smb": {"host": "s"}}})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"smb": {"host": "s"}}, "webFolderPath": 3})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"smb": {"host": "s"}}, "downloadLimitInBytesPerSecond": "fast"})",
        R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "", "destination": {"smb": {"host": "s"}}, "icon": {"color": "red"}})",
    };
    for (const char* json : cases)
        EXPECT_EQ(SavedServer::fromJson(QJsonDocument::fromJson(json).object()), std::nullopt) << json;
}

TEST_F(SavedServerStoreTest, AServerWithoutOptionsWritesOnlyItsIdNameAndDestination)
{
    const SavedServer bare = server(SMBDestination{QStringLiteral("nas"), std::nullopt, std::nullopt});
    // Unset options are left out, not written as null. QJsonObject returns its keys sorted, so the
    // expected list is alphabetical.
    EXPECT_EQ(bare.toJson().keys(), (QStringList{"destination", "id", "name"}));
    // 32 hexadecimal digits and 4 hyphens, without the braces QUuid adds by default.
    EXPECT_EQ(bare.toJson()["id"].toString().size(), 36);
}

// The count of files in flight is stored only when set; a stored count out of range is used within range.
TEST(SavedServerTest, SimultaneousTransfersAreStoredWhenSetAndUsedWithinRange)
{
    // The member is spliced in right after the destination, so it must bring its own leading
    // comma; empty text leaves the count out.
    const auto read = [](const char* member) {
        const auto json = QStringLiteral(R"({"id": "6a1f0c3e-5d1b-4a53-9d0e-1b2c3d4e5f60", "name": "",
            "destination": {"smb": {"host": "s"}}%1})")
                              .arg(QString::fromLatin1(member));
        return SavedServer::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    };
    // An absent or null count means 4. Others are held between 1 and 16, so 0 becomes 1, 500
    // becomes 16 and 2 stays.
    const struct {
        const char* member;
        int effective;
    } cases[] = {{"", 4},
                 {R"(, "simultaneousTransfers": null)", 4},
                 {R"(, "simultaneousTransfers": 2)", 2},
                 {R"(, "simultaneousTransfers": 0)", 1},
                 {R"(, "simultaneousTransfers": 500)", 16}};
    for (const auto& c : cases) {
        const auto stored = read(c.member);
        ASSERT_TRUE(stored) << c.member;
        EXPECT_EQ(stored->effectiveSimultaneousTransfers(), c.effective) << c.member;
    }
    // Text in place of a number makes the whole server unreadable; it does not fall back to 4.
    EXPECT_EQ(read(R"(, "simultaneousTransfers": "many")"), std::nullopt);
    auto two = *read(R"(, "simultaneousTransfers": 2)");
    EXPECT_EQ(two.toJson()["simultaneousTransfers"].toInt(), 2);
    EXPECT_EQ(SavedServer::fromJson(two.toJson()), two);
}

TEST(SavedServerTest, DisplayNamesAndProviderIDsByKind)
{
    struct Case {
        ServerDestination destination;
        const char* displayName;
        const char* providerID;
    };
    // The share comes before the host in the name but after it in the ID, where user and share are
    // percent-encoded as UTF-8: é becomes %C3%A9.
    const Case cases[] = {
        {SMBDestination{QStringLiteral("nas"), {}, {}}, "nas", "smb://nas"},
        {SMBDestination{QStringLiteral("nas"), QStringLiteral("My Files"), QStringLiteral("jo é")},
         "My Files on nas", "smb://jo%20%C3%A9@nas/My%20Files"},
    };
    for (const auto& c : cases) {
        const SavedServer unnamed{QUuid::createUuid(), QString(), c.destination};
        EXPECT_EQ(unnamed.displayName(), c.displayName);
        EXPECT_EQ(unnamed.providerID(), c.providerID);
        // A name of its own takes precedence over the one derived from the destination.
        SavedServer named = unnamed;
        named.name = QStringLiteral("Named");
        EXPECT_EQ(named.displayName(), "Named");
    }
}

} // namespace
