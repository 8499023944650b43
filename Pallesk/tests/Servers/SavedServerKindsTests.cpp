// Every kind of saved server registered in this build, through the same table: its stored key round-trips,
// it reads its payload, its form fills from a destination and reads the same one back, and it matches its
// own address when it has schemes.
#include "SavedServerKinds.h"
#include "SavedServerStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;

namespace {

struct KindCase {
    const char* key;
    // The payload as stored under the key.
    const char* payload;
    // An address naming the destination; none for kinds that pallesk: addresses never name.
    const char* address;
};

const KindCase cases[]{
    {"sftp",
     R"({"host": "build.example", "username": "ann", "port": 2222, "identityFile": "~/.ssh/id_ed25519"})",
     "sftp://ann@build.example:2222/srv"},
    {"s3", R"({"profileName": "work", "region": "eu-west-1", "bucket": "photos"})", "s3://photos/2024"},
    {"smb", R"({"host": "nas.local", "share": "Media", "username": "ann"})", nullptr},
    {"webdav", R"({"address": "https://cloud.example/remote.php/dav/files/ann/", "username": "ann"})",
     nullptr},
    {"ftp", R"({"host": "ftp.example", "port": 2121, "username": "ann", "security": "implicitTLS"})",
     "ftps://ann@ftp.example:2121/pub"},
};

// Looks a row up by exact key. The result points into the constant table, so it stays valid for
// the whole run; a key without a row gives null.
const KindCase* caseOf(const QString& key)
{
    for (const auto& c : cases) {
        if (key == QString::fromLatin1(c.key))
            return &c;
    }
    return nullptr;
}

TEST(SavedServerKinds, EveryRegisteredKindStoresDecodesFillsItsFormAndMatchesItsAddress)
{
    const auto kinds = SavedServerKinds::all();
    // An empty registry would let the loop below run zero times and pass without checking
    // anything.
    ASSERT_FALSE(kinds.isEmpty());
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind->key().toStdString());
        // The registry drives the loop, not the table: a row whose kind is not registered goes
        // unused, while a registered kind without a row stops the test.
        const auto* c = caseOf(kind->key());
        ASSERT_TRUE(c) << "a kind without a row in the table";
        const QJsonObject payload = QJsonDocument::fromJson(QByteArray(c->payload)).object();

        const auto decoded = kind->decode(payload);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->kind(), kind->key());
        // Encoding wraps the payload under its key, as in {"s3": {...}}. The comparison is exact,
        // so decoding and encoding again may neither drop a member nor add one, such as a default
        // port.
        EXPECT_EQ(decoded->toJson(), (QJsonObject{{kind->key(), payload}}));
        EXPECT_EQ(ServerDestination::fromJson(decoded->toJson()), decoded);
        EXPECT_EQ(SavedServerKinds::find(kind->key()), kind);

        const std::unique_ptr<ServerForm> form(kind->makeForm(nullptr, {}));
        ASSERT_TRUE(form);
        form->fill(*decoded);
        // Called after filling, so the next check also shows that choosing the kind leaves the
        // filled values alone.
        form->kindChosen();
        EXPECT_EQ(form->destination(), decoded);

        // The scheme need not equal the key: the ftp row is named by an ftps: address.
        if (c->address) {
            const QUrl address(QString::fromLatin1(c->address));
            EXPECT_TRUE(kind->urlSchemes().contains(address.scheme()));
            EXPECT_TRUE(SavedServerStore::serverURLSchemes().contains(address.scheme()));
            // Passes for whatever score is present, even 0; only std::nullopt means no match.
            EXPECT_TRUE(SavedServerStore::matchScore(*decoded, address));
        } else {
            EXPECT_TRUE(kind->urlSchemes().isEmpty());
        }
        EXPECT_FALSE(kind->displayName().isEmpty());
        EXPECT_FALSE(kind->badge().text.isEmpty());
    }
}

TEST(SavedServerKinds, AStoredKindThisBuildLacksIsUnreadableAndAnUnknownPayloadIsRefused)
{
    // Kept so that the kind can be registered again below. If ftp is not registered, the state
    // under test already holds and nothing is removed.
    const auto ftp = SavedServerKinds::find(QStringLiteral("ftp"));
    if (ftp)
        SavedServerKinds::remove(QStringLiteral("ftp"));
    EXPECT_EQ(
        ServerDestination::fromJson(QJsonObject{{"ftp", QJsonObject{{"host", "f"}, {"security", "none"}}}}),
        std::nullopt);
    // The registry is shared by the whole process, so later tests would miss ftp without this. The
    // check above is an EXPECT, so its failure does not skip the restoring.
    if (ftp)
        SavedServerKinds::add(ftp);
    EXPECT_EQ(ServerDestination::fromJson(QJsonObject{{"docker", QJsonObject{{"container", "c"}}}}),
              std::nullopt);
    EXPECT_EQ(ServerDestination().kind(), QString());
}

} // namespace
