/*
 * Checks which shell a terminal starts, with which arguments and in which environment. The choice
 * of shell is tested with a made-up set of executable files, while the login shell and the file
 * check run against the real system.
 */
#include "ShellLaunch.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Pallesk;

TEST(ShellLaunch, ChoosesTheAccountShellThenBashThenSh)
{
    // No value stands for an account without an entry, an empty string for an entry without a
    // shell. In the last case nothing is executable, and /bin/sh is still the answer.
    const struct {
        const char* name;
        std::optional<QString> accountShell;
        std::set<QString> executables;
        QString chosen;
    } cases[] = {
        {"account shell", QStringLiteral("/usr/bin/fish"), {"/usr/bin/fish", "/bin/bash"}, "/usr/bin/fish"},
        {"no entry", std::nullopt, {"/bin/bash"}, "/bin/bash"},
        {"empty shell field", QString(), {"/bin/bash"}, "/bin/bash"},
        {"shell not executable", QStringLiteral("/usr/bin/zsh"), {"/bin/bash"}, "/bin/bash"},
        {"neither it nor bash", QStringLiteral("/usr/bin/zsh"), {}, "/bin/sh"},
    };
    for (const auto& testCase : cases) {
        const auto isExecutable = [&](const QString& path) { return testCase.executables.count(path) > 0; };
        EXPECT_EQ(ShellLaunch::chooseShell(testCase.accountShell, isExecutable), testCase.chosen)
            << testCase.name;
    }
}

TEST(ShellLaunch, LoginShellIsAnExecutableProgram)
{
    EXPECT_TRUE(ShellLaunch::isExecutableFile(ShellLaunch::loginShell()));
    // A folder usually has its execute permission set, so the permission alone must not make it a
    // program.
    EXPECT_FALSE(ShellLaunch::isExecutableFile(QStringLiteral("/")));
    EXPECT_FALSE(ShellLaunch::isExecutableFile(QStringLiteral("/nonexistent/shell")));
    EXPECT_EQ(ShellLaunch::shellArguments(), QStringList{QStringLiteral("-l")});
}

TEST(ShellLaunch, EnvironmentSetsTheTerminalAndKeepsTheLanguage)
{
    // The "=" belongs to the prefix, so looking for TERM does not match TERM_PROGRAM. A name found
    // twice is a failure: the new TERM has to replace the inherited one, not join it.
    const auto value = [](const QStringList& environment, const QString& name) -> std::optional<QString> {
        std::optional<QString> found;
        for (const QString& variable : environment) {
            if (variable.startsWith(name + u'=')) {
                EXPECT_FALSE(found.has_value()) << "twice: " << name.toStdString();
                // Cuts only at the "=" after the name, so WITH_EQUALS keeps its whole value "a=b".
                found = variable.mid(name.size() + 1);
            }
        }
        return found;
    };

    const QStringList inherited = {"TERM=dumb", "LANG=de_DE.UTF-8", "PATH=/usr/bin:/bin",
                                   "EMPTY=", "WITH_EQUALS=a=b"};
    const auto environment = ShellLaunch::makeShellEnvironment(inherited);
    EXPECT_EQ(value(environment, "TERM"), QStringLiteral("xterm-256color"));
    EXPECT_EQ(value(environment, "COLORTERM"), QStringLiteral("truecolor"));
    EXPECT_EQ(value(environment, "TERM_PROGRAM"), QStringLiteral("Pallesk"));
    EXPECT_EQ(value(environment, "LANG"), QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(value(environment, "PATH"), QStringLiteral("/usr/bin:/bin"));
    // A variable with an empty value must stay in the list; a missing one would give no value,
    // which is not equal to an empty string.
    EXPECT_EQ(value(environment, "EMPTY"), QString());
    EXPECT_EQ(value(environment, "WITH_EQUALS"), QStringLiteral("a=b"));

    const auto withoutLanguage = ShellLaunch::makeShellEnvironment(QStringList{"HOME=/home/me"});
    // The language is filled in only when none is inherited; above, de_DE.UTF-8 was kept.
    EXPECT_EQ(value(withoutLanguage, "LANG"), QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(value(withoutLanguage, "HOME"), QStringLiteral("/home/me"));
}
