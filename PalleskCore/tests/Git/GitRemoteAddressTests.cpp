#include "GitRemoteAddress.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

TEST(GitRemoteAddressTests, Reduction)
{
    const struct {
        const char* address;
        std::optional<GitRemoteAddress> expected;
    } cases[] = {
        {"https://GitHub.com/owner/repo.git", GitRemoteAddress{"github.com", "owner/repo"}},
        {"ssh://git@github.com:22/owner/repo.git", GitRemoteAddress{"github.com", "owner/repo"}},
        {"https://user:token@git.example.org/Owner/Repo", GitRemoteAddress{"git.example.org", "Owner/Repo"}},
        {"git@github.com:owner/repo.git", GitRemoteAddress{"github.com", "owner/repo"}},
        {"github.com:owner/repo.git", GitRemoteAddress{"github.com", "owner/repo"}},
        {"git@HOST:Owner/Repo.GIT", GitRemoteAddress{"host", "Owner/Repo.GIT"}},
        {"https://host/owner/repo.git/", GitRemoteAddress{"host", "owner/repo"}},
        {"  https://host/owner/repo\n", GitRemoteAddress{"host", "owner/repo"}},
        {"https://host/a%20b", GitRemoteAddress{"host", "a b"}},
        {"/srv/git/repo.git", std::nullopt},
        {"./a:b", std::nullopt},
        {"file:///srv/git/repo.git", std::nullopt},
        {"https://host", std::nullopt},
        {"https://host/", std::nullopt},
        {"git@host:", std::nullopt},
        {"repo", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitRemoteAddress::parse(QString::fromUtf8(c.address)), c.expected) << c.address;
}

TEST(GitRemoteAddressTests, KnownHostsGiveNamesAndPages)
{
    const auto known = GitRemoteAddress::parse(QStringLiteral("git@codeberg.org:me/tool.git"));
    ASSERT_TRUE(known);
    EXPECT_EQ(known->hostDisplayName(), QStringLiteral("Codeberg"));
    EXPECT_EQ(known->webURL(), QUrl(QStringLiteral("https://codeberg.org/me/tool")));
    const auto own = GitRemoteAddress::parse(QStringLiteral("https://git.example.org/me/tool"));
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->hostDisplayName());
    EXPECT_FALSE(own->webURL());
    EXPECT_EQ(own->displayPath(), QStringLiteral("git.example.org/me/tool"));

    EXPECT_EQ(GitRemoteAddress::knownHostsFrom(std::nullopt).size(), 4);
    const auto configured = GitRemoteAddress::knownHostsFrom(
        QJsonObject{{QStringLiteral("Git.Example.org"), QStringLiteral("Ours")}});
    EXPECT_EQ(configured,
              (QHash<QString, QString>{{QStringLiteral("git.example.org"), QStringLiteral("Ours")}}));
}

TEST(GitRemoteAddressTests, UserInfoLeavesTexts)
{
    EXPECT_EQ(GitRemoteAddress::withoutUserInfo(
                  QStringLiteral("fatal: unable to access 'https://me:s3cret@host/r.git/': 403")),
              QStringLiteral("fatal: unable to access 'https://host/r.git/': 403"));
    EXPECT_EQ(GitRemoteAddress::withoutUserInfo(QStringLiteral("ssh://git@host/r and http://tok@h2:8080/x")),
              QStringLiteral("ssh://host/r and http://h2:8080/x"));
    EXPECT_EQ(GitRemoteAddress::withoutUserInfo(QStringLiteral("git@host:r.git, a@b")),
              QStringLiteral("git@host:r.git, a@b"));
}

} // namespace
} // namespace Pallesk
