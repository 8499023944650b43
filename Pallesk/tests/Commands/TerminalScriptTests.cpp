/*
 * Checks that a shell command can be written to a private script which deletes itself when run,
 * and that a terminal can be launched on that script. The tests call the writer, then look at the
 * file, its folder's mode and what /bin/sh prints when it runs the script. Most pass a folder
 * inside a temporary one, so scripts left unrun vanish with it. The last test goes through the
 * whole launch with fake terminals, in the order none installed, one that cannot start, one that
 * works, because each stage relies on what the one before left in the folder.
 */
#include "FakeTerminals.h"
#include "FileSystemProviderError.h"
#include "ShellQuoting.h"
#include "TemporaryFolder.h"
#include "TerminalApp.h"
#include "TerminalAppError.h"
#include "TerminalScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Waits without a time limit and returns standard output alone. A shell that fails to start gives
// an empty array, which then fails the caller's comparison.
QByteArray runSh(const QStringList& arguments)
{
    QProcess process;
    process.start("/bin/sh", arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

mode_t modeOf(const QString& path)
{
    // The zeroed struct makes a failed lstat read as mode 0, so a missing path cannot pass for
    // 0700. lstat also reports a link itself, not what it points to.
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky, so a
    // regular file of mode 0100700 gives 0700.
    return status.st_mode & 07777;
}

} // namespace

TEST(TerminalScriptTest, WritesAPrivateSelfDeletingScript)
{
    const auto path = TerminalScript::write("example.org", shellCommandLine({"printf", "%s", "done"}));
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), TerminalScript::folderPath());
    EXPECT_TRUE(
        QRegularExpression("^example\\.org-[0-9A-F]{8}\\.command$").match(info.fileName()).hasMatch());
    EXPECT_EQ(modeOf(path), 0700u);
    EXPECT_EQ(modeOf(TerminalScript::folderPath()), 0700u);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The rm comes before the command, so the file is gone even if the command runs for long or
    // fails. The shell keeps the script open and can still read the line after it.
    EXPECT_EQ(file.readAll(), "#!/bin/sh\nrm -f \"$0\"\n'printf' '%s' 'done'\n");
    file.close();

    EXPECT_EQ(runSh({path}), "done");
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TerminalScriptTest, NamesAreSafeAndNeverRepeat)
{
    const auto first = TerminalScript::fileName("a/b/c");
    EXPECT_TRUE(first.startsWith("a-b-c-"));
    EXPECT_FALSE(first.contains('/'));
    EXPECT_NE(TerminalScript::fileName("host"), TerminalScript::fileName("host"));
}

TEST(TerminalScriptTest, ARemoteCommandSurvivesTwoLevelsOfQuoting)
{
    // The ssh hand-off quotes the remote command once, and the script quotes it again as one word.
    const QString remote = "cd " + shellQuoted("/srv/it's") + " && exec \"$SHELL\" -l";
    // printf '%s' echoes its one argument unchanged, so the output equals the remote command only
    // if the apostrophe, the double quotes and $SHELL all pass through unexpanded.
    const auto path = TerminalScript::write("host", "exec " + shellCommandLine({"printf", "%s", remote}));
    EXPECT_EQ(QString::fromUtf8(runSh({path})), remote);
}

TEST(TerminalScriptTest, TakesBackAnOpenFolderAndRefusesALink)
{
    TemporaryFolder cache;
    const auto folder = cache.makeFolder("Pallesk/Terminal");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    (void)TerminalScript::write("host", "true", folder);
    EXPECT_EQ(modeOf(folder), 0700u);

    TemporaryFolder elsewhere;
    const auto linked = cache.filePath("Pallesk/Linked");
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));
    EXPECT_THROW((void)TerminalScript::write("host", "true", linked), FileSystemProviderError);
    // The refusal has to come before anything is written, or the script would land in the link's
    // target.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    const auto created = cache.filePath("new/Pallesk/Terminal");
    (void)TerminalScript::write("host", "true", created);
    EXPECT_EQ(modeOf(created), 0700u) << "a missing folder is made private";
}

TEST(TerminalScriptTest, RunningWritesNothingWithoutATerminalAndTakesBackWhatNoneStarted)
{
    TemporaryFolder cache;
    const auto folder = cache.filePath("Pallesk/Terminal");
    const auto scripts = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); };
    FakeTerminals fakes;
    EXPECT_THROW(TerminalScript::run(TerminalApp(), "web", "true", folder), TerminalAppError);
    EXPECT_TRUE(scripts().isEmpty()) << "no terminal: nothing written";

    fakes.install("xterm");
    const auto program = fakes.binPath() + "/xterm";
    {
        // Truncating keeps the executable mode of the installed fake, so the program is still
        // found but its start fails on the missing interpreter.
        QFile broken(program);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("#!/nonexistent/interpreter\n");
    }
    EXPECT_THROW(TerminalScript::run(TerminalApp(), "web", "true", folder), TerminalAppError);
    EXPECT_TRUE(scripts().isEmpty()) << "a terminal that did not start leaves no script";

    QFile::remove(program);
    fakes.install("xterm");
    TerminalScript::run(TerminalApp(), "web", "true", folder);
    const auto record = fakes.waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(scripts().size(), 1) << "the started terminal's script stays for it to run";
    EXPECT_EQ(record->arguments.last(), folder + "/" + scripts().first());
}
