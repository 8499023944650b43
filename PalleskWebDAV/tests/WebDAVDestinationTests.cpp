#include "WebDAVDestination.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(WebDAVDestination, TypedAddressesAreNormalized)
{
    struct Case {
        const char* typed;
        std::optional<QString> user;
        std::optional<const char*> address;
        std::optional<QString> expectedUser;
    } cases[] = {
        {"host/remote.php/dav/files/u", std::nullopt, "https://host/remote.php/dav/files/u/", std::nullopt},
        {" \thost\t ", std::nullopt, "https://host/", std::nullopt},
        {"WEBDAVS://host/x", std::nullopt, "https://host/x/", std::nullopt},
        {"Davs://host", std::nullopt, "https://host/", std::nullopt},
        {"webdav://host/a/", std::nullopt, "http://host/a/", std::nullopt},
        {"dav://host:8080", std::nullopt, "http://host:8080/", std::nullopt},
        {"http://host/p", std::nullopt, "http://host/p/", std::nullopt},
        {"ftp://host/p", std::nullopt, "ftp://host/p/", std::nullopt},
        {"https://alex:secret@host/p?q=1#frag", std::nullopt, "https://host/p/", QStringLiteral("alex")},
        {"https://alex:secret@host/p", QStringLiteral("sam"), "https://host/p/", QStringLiteral("sam")},
        {"https://host/my%20files", std::nullopt, "https://host/my%20files/", std::nullopt},
        {"https://host/my files", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt, std::nullopt},
        {"https:///path", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = WebDAVDestination::parse(QString::fromUtf8(c.typed), c.user);
        if (!c.address) {
            EXPECT_FALSE(parsed) << c.typed;
            continue;
        }
        ASSERT_TRUE(parsed) << c.typed;
        EXPECT_EQ(parsed->address, QString::fromUtf8(*c.address)) << c.typed;
        EXPECT_EQ(parsed->username, c.expectedUser) << c.typed;
    }
}

TEST(WebDAVDestination, NamesAccountsAndProviderIdentities)
{
    const WebDAVDestination anonymous{QStringLiteral("https://host:8443/dav/"), std::nullopt};
    const WebDAVDestination alex{QStringLiteral("https://host:8443/dav/"), QStringLiteral("alex")};
    const WebDAVDestination broken{QStringLiteral("not a url"), std::nullopt};
    EXPECT_EQ(anonymous.displayName(), QStringLiteral("host"));
    EXPECT_EQ(alex.displayName(), QStringLiteral("alex@host"));
    EXPECT_EQ(broken.displayName(), QStringLiteral("not a url"));
    EXPECT_EQ(anonymous.keychainAccount(), QStringLiteral("@https://host:8443/dav/"));
    EXPECT_EQ(anonymous.providerID(), QStringLiteral("webdav:@https://host:8443/dav/"));
    EXPECT_EQ(alex.providerID(), QStringLiteral("webdav:alex@https://host:8443/dav/"));
    EXPECT_NE(anonymous, alex);
    EXPECT_NE(qHash(anonymous), qHash(alex));
}

TEST(WebDAVDestination, StoredRecordsKeepTheUserOnlyWhenSet)
{
    const WebDAVDestination anonymous{QStringLiteral("https://h/"), std::nullopt};
    EXPECT_FALSE(anonymous.toJson().contains(QStringLiteral("username")));
    const WebDAVDestination alex{QStringLiteral("https://h/"), QStringLiteral("alex")};
    EXPECT_EQ(WebDAVDestination::fromJson(alex.toJson()), alex);

    const auto read = [](const char* json) {
        return WebDAVDestination::fromJson(QJsonDocument::fromJson(json).object());
    };
    EXPECT_EQ(read(R"({"address":"https://h/","username":null,"other":1})"), anonymous);
    EXPECT_FALSE(read(R"({"username":"alex"})"));
    EXPECT_FALSE(read(R"({"address":7})"));
}
