/*
 * Checks how a terminal kind becomes a program to start, with what arguments and in which folder,
 * using fake programs in place of real terminals. Tests install fakes by program name, then either
 * inspect the launch that folderLaunch or scriptLaunch builds, or really start it and read back
 * the arguments and working directory the fake recorded. The remaining tests cover the stored
 * preference, the list of installed applications and the errors thrown when nothing can be
 * started. What is installed decides the outcome, so fakes must be in place before the call under
 * test.
 */
#include "FakeTerminals.h"
#include "LocalPath.h"
#include "TemporaryFolder.h"
#include "TerminalApp.h"
#include "TerminalAppError.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TerminalApp::Kind;

namespace {

class TerminalAppTest : public ::testing::Test {
protected:
    FakeTerminals fakes;
    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    // Must stay below settingsFolder: members are initialized in declaration order, and this one
    // needs that folder's path.
    Defaults defaults{QStringLiteral("terminal-test"), settingsFolder.path()};

    // Resolves symbolic links, so that a path can be compared with a recorded working directory.
    // Gives an empty string if the path doesn't exist.
    QString canonical(const QString& path) const { return QFileInfo(path).canonicalFilePath(); }
};

// Empty means the function threw nothing. An exception of another type isn't caught and fails the
// test.
template <class Function> std::optional<TerminalAppError> errorOf(Function function)
{
    try {
        function();
    } catch (const TerminalAppError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST_F(TerminalAppTest, RawValuesAreStoredExactly)
{
    // These strings are what the settings hold, so renaming one would make a choice stored earlier
    // unknown, and an unknown value falls back to the desktop terminal. The order is that of
    // allKinds.
    const QStringList expected{"terminal", "iTerm", "ghostty", "warp", "kitty", "alacritty", "wezTerm"};
    QStringList raw;
    for (const auto kind : TerminalApp::allKinds)
        raw << TerminalApp(kind).rawValue();
    EXPECT_EQ(raw, expected);

    TerminalApp(Kind::wezTerm).setPreferred(defaults);
    EXPECT_EQ(defaults.string(TerminalApp::defaultsKey), QStringLiteral("wezTerm"));
}

TEST_F(TerminalAppTest, PreferredFallsBackToTheDesktopTerminal)
{
    fakes.install("xterm");
    fakes.install("alacritty");
    struct Case {
        const char* name;
        std::optional<QString> stored;
        Kind expected;
    };
    // A stored value counts only if it matches a raw value exactly and its application is
    // installed. "xterm" is installed here but is a program name, not a raw value, so it gives
    // Kind::terminal just as "Kitty" does.
    const Case cases[] = {
        {"absent", std::nullopt, Kind::terminal},   {"installed choice", "alacritty", Kind::alacritty},
        {"not installed", "kitty", Kind::terminal}, {"wrong case", "Kitty", Kind::terminal},
        {"unknown value", "xterm", Kind::terminal}, {"no Linux build", "iTerm", Kind::terminal},
    };
    // The cases share one settings object, so an absent value has to be removed, not merely left
    // unset.
    for (const auto& c : cases) {
        if (c.stored)
            defaults.setString(TerminalApp::defaultsKey, *c.stored);
        else
            defaults.remove(TerminalApp::defaultsKey);
        EXPECT_EQ(TerminalApp::preferred(defaults).kind(), c.expected) << c.name;
    }
}

TEST_F(TerminalAppTest, InstalledAppsFollowPathInCaseOrder)
{
    EXPECT_TRUE(TerminalApp::installedApps().isEmpty());
    fakes.install("wezterm");
    fakes.install("kitty");
    fakes.install("konsole");
    // Installed as wezterm, kitty, konsole, but listed by kind: konsole counts as Kind::terminal
    // and comes first, and kitty precedes wezTerm.
    const QList<TerminalApp> expected{Kind::terminal, Kind::kitty, Kind::wezTerm};
    EXPECT_EQ(TerminalApp::installedApps(), expected);
    EXPECT_EQ(TerminalApp(Kind::terminal).applicationPath(), fakes.binPath() + "/konsole");
}

TEST_F(TerminalAppTest, OpeningAFolderPassesItAsAnArgument)
{
    const auto target = folder.makeFolder("a b/it's");
    struct Case {
        const char* name;
        Kind kind;
        QStringList programs;
        QStringList arguments;
    };
    // A plain xterm gets no arguments, so only its working directory carries the folder. With
    // gnome-terminal and xterm both installed, the former's argument form is expected.
    const Case cases[] = {
        {"xterm starts in the folder", Kind::terminal, {"xterm"}, {}},
        {"the alternative comes first", Kind::terminal, {"x-terminal-emulator", "xterm"}, {}},
        {"gnome-terminal", Kind::terminal, {"gnome-terminal", "xterm"}, {"--working-directory=" + target}},
        {"konsole", Kind::terminal, {"konsole"}, {"--workdir", target}},
        {"ghostty", Kind::ghostty, {"ghostty"}, {"--working-directory=" + target}},
        {"kitty", Kind::kitty, {"kitty"}, {"--single-instance", "--directory", target}},
        {"alacritty", Kind::alacritty, {"alacritty"}, {"--working-directory", target}},
        {"wezterm", Kind::wezTerm, {"wezterm"}, {"start", "--cwd", target}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a program installed for an earlier one can't be picked.
        FakeTerminals own;
        for (const auto& program : c.programs)
            own.install(program);
        TerminalApp(c.kind).openFolder(target);
        const auto record = own.waitForRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->arguments, c.arguments);
        EXPECT_EQ(record->workingDirectory, canonical(target));
    }
}

TEST_F(TerminalAppTest, AFolderNameThatIsNotUtf8ReachesTheTerminalAsItIs)
{
    // A lone E9 byte is not valid UTF-8. The folder is made with mkdir from raw bytes, and the
    // comparison is in bytes too, so a lossy conversion on the way would show.
    const QByteArray bytes = QFile::encodeName(canonical(folder.path())) + "/caf\xe9";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    const QString target = LocalPath::fromBytes(bytes);
    FakeTerminals own;
    own.install("konsole");
    TerminalApp(Kind::terminal).openFolder(target);
    const auto record = own.waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(LocalPath::toBytes(record->workingDirectory), bytes);
    EXPECT_EQ(record->arguments, (QStringList{"--workdir", target}));
}

TEST_F(TerminalAppTest, WarpGetsTheFolderInItsUrl)
{
    fakes.install("warp-terminal");
    // Each special character would damage an unescaped query: "&" would end the value after "c",
    // "#" would start a fragment, and "%41" would decode to "A". The folder needn't exist, as
    // nothing is started.
    const QString path = "/home/a b/c&d=e#f+g%41";
    const auto launch = TerminalApp(Kind::warp).folderLaunch(path);
    ASSERT_TRUE(launch);
    ASSERT_EQ(launch->arguments.size(), 1);
    const QUrl url(launch->arguments.first(), QUrl::StrictMode);
    EXPECT_EQ(url.scheme(), "warp");
    EXPECT_EQ(url.host(), "action");
    EXPECT_EQ(url.path(), "/new_window");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("path", QUrl::FullyDecoded), path);
}

TEST_F(TerminalAppTest, RunningAScriptUsesEachApplicationsForm)
{
    const QString script = "/cache/Pallesk/Terminal/host-0123ABCD.command";
    struct Case {
        const char* name;
        Kind kind;
        QStringList programs;
        QStringList arguments;
    };
    // Warp is installed in its case, yet the script goes to xterm with "-e". A missing kitty falls
    // back the same way.
    const Case cases[] = {
        {"xterm", Kind::terminal, {"xterm"}, {"-e", script}},
        {"gnome-terminal", Kind::terminal, {"gnome-terminal"}, {"--", script}},
        {"ghostty", Kind::ghostty, {"ghostty"}, {"-e", script}},
        {"kitty", Kind::kitty, {"kitty"}, {"--single-instance", script}},
        {"alacritty", Kind::alacritty, {"alacritty"}, {"-e", script}},
        {"wezterm", Kind::wezTerm, {"wezterm"}, {"start", "--", script}},
        {"warp runs scripts in the terminal", Kind::warp, {"warp-terminal", "xterm"}, {"-e", script}},
        {"missing application falls back", Kind::kitty, {"xterm"}, {"-e", script}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminals own;
        for (const auto& program : c.programs)
            own.install(program);
        const auto launch = TerminalApp(c.kind).scriptLaunch(script);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->arguments, c.arguments);
    }

    // The vector reaches the program as it is.
    fakes.install("wezterm");
    TerminalApp(Kind::wezTerm).runScript(script);
    const auto record = fakes.waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (QStringList{"start", "--", script}));
}

TEST_F(TerminalAppTest, AMissingTerminalIsAnErrorNeverSuccess)
{
    const auto none = errorOf([&] { TerminalApp(Kind::terminal).openFolder(folder.path()); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->kind(), TerminalAppError::Kind::notInstalled);
    EXPECT_EQ(none->description(), QStringLiteral("No terminal application was found."));
    // The fallback for scripts needs a desktop terminal, and none is installed at this point.
    EXPECT_TRUE(errorOf([&] { TerminalApp(Kind::wezTerm).runScript("/x.command"); }));

    const auto kitty = errorOf([&] { TerminalApp(Kind::kitty).openFolder(folder.path()); });
    ASSERT_TRUE(kitty);
    EXPECT_EQ(kitty->description(), QStringLiteral("“kitty” isn’t installed."));

    fakes.install("alacritty");
    // The program exists but the folder doesn't, which must be reported as a failed launch, not as
    // a missing application.
    const auto failed = errorOf([&] { TerminalApp(Kind::alacritty).openFolder(folder.filePath("gone")); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), TerminalAppError::Kind::launchFailed);
    EXPECT_EQ(failed->description(), QStringLiteral("“Alacritty” couldn’t be opened."));
    // No record may appear: the terminal must not have started in some other folder instead.
    EXPECT_FALSE(fakes.waitForRecord(300));
}
