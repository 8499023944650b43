/*
 * Tests the reading of ssh's configuration at three levels: single lines, the host aliases
 * gathered across included files, and the effective options. The alias test writes a small tree of
 * files into a private home, with cycles and patterns, and checks names and order. The effective
 * options are checked both from fixed text and from a real query for a destination.
 */
#include "SSHConfig.h"

#include "PrivateHome.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(SSHConfig, LinesSplitIntoKeyAndValues)
{
    // Keys are expected in lower case, and an equals sign separates like white space. Quotes are
    // dropped without holding words together, so "two words" gives two values. A keyword without
    // values is still an entry, unlike the blank and comment lines below.
    const struct {
        const char* line;
        const char* key;
        QStringList values;
    } cases[] = {
        {"  Host a b  ", "host", {"a", "b"}},
        {"HOST=web", "host", {"web"}},
        {"Host = \"quoted\"", "host", {"quoted"}},
        {"Host \"two words\"", "host", {"two", "words"}},
        {"Include", "include", {}},
        {"\tUser\t\tann", "user", {"ann"}},
    };
    for (const auto& testCase : cases) {
        const auto entry = SSHConfig::parseLine(QString::fromUtf8(testCase.line));
        ASSERT_TRUE(entry) << testCase.line;
        EXPECT_EQ(entry->key, QString::fromUtf8(testCase.key)) << testCase.line;
        EXPECT_EQ(entry->values, testCase.values) << testCase.line;
    }
    EXPECT_FALSE(SSHConfig::parseLine("   "));
    EXPECT_FALSE(SSHConfig::parseLine("  # Host x"));
}

TEST(SSHConfig, AliasesFollowIncludesInPlaceOnceEach)
{
    Testing::PrivateHome home;
    Testing::TemporaryFolder other;
    const QString ssh = home.path() + QStringLiteral("/.ssh/");
    QDir().mkpath(ssh + QStringLiteral("conf.d"));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Patterns and negations are not aliases, so the first line yields only "first". The last line
    // includes the file being read, which must neither loop nor repeat names.
    write(ssh + "config", "Host first *.wild ?x !neg\n"
                          "Include conf.d/*.conf\n"
                          "Host = last first\n"
                          "Include " +
                              other.path().toUtf8() +
                              "/absolute\n"
                              "Include\nHost\n"
                              "Include ~/.ssh/config\n");
    write(ssh + "conf.d/b.conf", "Host bee\nInclude ~/.ssh/conf.d/a.conf\n");
    write(ssh + "conf.d/a.conf", "Host ay\nInclude ~/.ssh/config\n");
    write(ssh + "conf.d/skip.txt", "Host never\n");
    write(other.path() + "/absolute", "match host x\nHost abs\n");

    // After "first", the wildcard takes a.conf before b.conf and leaves out skip.txt, giving "ay"
    // and "bee"; b.conf's include of a.conf adds nothing. Then comes "last", as "first" is already
    // listed, and then "abs" from the absolute path. The match line gives no alias.
    EXPECT_EQ(SSHConfig::hostAliases(SSHConfig::defaultPath()),
              (QStringList{"first", "ay", "bee", "last", "abs"}));
    EXPECT_TRUE(SSHConfig::hostAliases(ssh + "missing").isEmpty());
}

TEST(SSHConfig, EffectiveOptionsKeepTheFirstOfRepeatedKeys)
{
    // Only the first identity file is kept, the proxy command keeps its inner spaces, and a key
    // without a value is dropped.
    const auto options = SSHConfig::parseEffectiveOptions(
        "user ann\nhostname 10.0.0.5\nidentityfile ~/.ssh/id_ed25519\nidentityfile ~/.ssh/id_rsa\n"
        "proxycommand ssh -W %h:%p jump\nlonely\n");
    EXPECT_EQ(options.value("user"), QStringLiteral("ann"));
    EXPECT_EQ(options.value("identityfile"), QStringLiteral("~/.ssh/id_ed25519"));
    EXPECT_EQ(options.value("proxycommand"), QStringLiteral("ssh -W %h:%p jump"));
    EXPECT_FALSE(options.contains("lonely"));
    EXPECT_TRUE(SSHConfig::parseEffectiveOptions("").isEmpty());
}

TEST(SSHConfig, EffectiveOptionsComeFromSshItself)
{
    // The .invalid domain is reserved and never resolves, so the test depends on no real host.
    const auto options = SSHConfig::effectiveOptions(
        SSHDestination{QStringLiteral("files.example.invalid"), QStringLiteral("ann"), 2222, std::nullopt});
    EXPECT_EQ(options.value("user"), QStringLiteral("ann"));
    EXPECT_EQ(options.value("port"), QStringLiteral("2222"));
    EXPECT_EQ(options.value("hostname"), QStringLiteral("files.example.invalid"));
    // A proxyjump entry must come with a proxycommand entry; having neither also passes.
    EXPECT_TRUE(options.contains("proxycommand") || !options.contains("proxyjump"));
}
