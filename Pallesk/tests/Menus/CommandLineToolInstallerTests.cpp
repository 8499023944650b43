/*
 * Tests setting up the command line tool, which is a link at the tool path leading to the
 * application's script, and then the script itself. Most installer tests adjust a configuration
 * that points into a temporary folder, run one install through recorded prompts, and compare the
 * recorded lines and the resulting link with what they expect. Tests that must reach the
 * privileged launcher put the tool folder under a regular file, so that the direct install cannot
 * succeed. The remaining tests run the generated commands and the script as real processes.
 */
#include "CommandLineToolFiles.h"
#include "CommandLineToolInstaller.h"
#include "Defaults.h"

#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

// An install with recorded prompts: every alert and question becomes one line of events.
struct InstallRun {
    // Kept in the order the prompts fire. An install that tells the user nothing leaves the list
    // empty, which is itself an expected result, as when authentication is dismissed.
    QStringList events;
    bool replaceAnswer = false;

    // Runs one install to its end. The prompts capture this object, so it has to outlive the
    // installer, which is local to the call. An install that never emits finished fails here, even
    // when the test expects no events.
    void run(const CommandLineToolInstaller::Configuration& configuration)
    {
        CommandLineToolInstaller::Prompts prompts;
        prompts.showSuccess = [this](const QString& message, const QString&) {
            events << "success: " + message;
        };
        // Both texts go into the line, so an empty informative text still leaves the trailing " /
        // " that the case without an error message expects.
        prompts.showFailure = [this](const QString& message, const QString& informative) {
            events << "failure: " + message + " / " + informative;
        };
        // The answer is given inside the callback, so the installer gets it before its own call to
        // confirmReplace returns.
        prompts.confirmReplace = [this](const QString& toolPath, std::function<void(bool)> answer) {
            events << "question: " + toolPath;
            answer(replaceAnswer);
        };
        CommandLineToolInstaller installer([configuration] { return configuration; }, prompts);
        // The spy has to be attached before install(), because finished may be emitted before that
        // call returns.
        QSignalSpy finished(&installer, &CommandLineToolInstaller::finished);
        installer.install();
        // Waiting after the signal has already arrived would wait for a second one and time out,
        // so the wait is only for installs that go on in the event loop.
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(10'000));
        }
        EXPECT_FALSE(installer.isInstalling());
    }
};

QString installed()
{
    return "success: " + CommandLineToolInstaller::installedMessage();
}

// Truncating lets a caller write a new script over the one from its previous case. The file is
// closed before it is run, since Linux refuses to execute a file that is still open for writing.
QString makeExecutable(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class CommandLineToolInstallerTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    CommandLineToolInstaller::Configuration configuration;

    void SetUp() override
    {
        configuration.source = folder.write("app/share/pallesk/pallesk", "#!/bin/sh\n");
        // The folder is only named here, not made. Tests that need it to exist create it, and
        // others check whether the install did.
        configuration.toolFolder = folder.filePath("bin");
        // Nothing exists at this path, so an install that unexpectedly falls back to the launcher
        // ends in a failure event instead of a real password prompt.
        configuration.launcher = folder.filePath("no-launcher");
    }

    // Worked out from the configuration at each call, so it follows a test that changes
    // toolFolder.
    [[nodiscard]] QString tool() const { return configuration.toolPath(); }
};

} // namespace

TEST_F(CommandLineToolInstallerTest, DefaultsAndSettings)
{
    CommandLineToolInstaller::Configuration standard;
    EXPECT_EQ(standard.toolPath(), "/usr/local/bin/pallesk");
    EXPECT_EQ(standard.launcher, "pkexec");

    auto& defaults = Defaults::standard();
    defaults.setString(CommandLineToolInstaller::toolFolderKey, folder.path());
    defaults.setString(CommandLineToolInstaller::launcherKey, "/usr/local/bin/recorder");
    const auto configured = CommandLineToolInstaller::Configuration::fromSettings();
    // The keys go as soon as the configuration has been read, so that later users of the shared
    // settings do not see them. The expectations below use only the copy.
    defaults.remove(CommandLineToolInstaller::toolFolderKey);
    defaults.remove(CommandLineToolInstaller::launcherKey);
    EXPECT_EQ(configured.toolPath(), folder.path() + "/pallesk");
    EXPECT_EQ(configured.launcher, "/usr/local/bin/recorder");
}

// What stands at the tool path before the install, how the user answers the question, and what follows.
TEST_F(CommandLineToolInstallerTest, InstallsByWhatStandsAtTheToolPath)
{
    // asks says whether the question must appear, and replaced whether the link must lead to the
    // source afterwards. When asks is false, answer has no effect.
    struct Case {
        const char* name;
        std::function<void(const QString& tool, const QString& source)> prepare;
        bool answer;
        bool asks;
        bool replaced;
    };
    // Nothing has to exist here: the link made to it dangles and is still recognised by its
    // ending, share/pallesk/pallesk. The later target /opt/x/share/notpallesk/pallesk shares only
    // the characters "pallesk/pallesk", so it counts as foreign and brings the question.
    const QString otherCopy = "/opt/elsewhere/share/pallesk/pallesk";
    const std::vector<Case> cases = {
        {"nothing there", [](const QString&, const QString&) {}, false, false, true},
        {"another copy of the application, gone",
         [otherCopy](const QString& tool, const QString&) { QFile::link(otherCopy, tool); }, false, false,
         true},
        {"a foreign file, kept",
         [](const QString& tool, const QString&) {
             QFile f(tool);
             f.open(QIODevice::WriteOnly);
             f.write("x");
         },
         false, true, false},
        {"a foreign file, replaced",
         [](const QString& tool, const QString&) {
             QFile f(tool);
             f.open(QIODevice::WriteOnly);
             f.write("x");
         },
         true, true, true},
        {"a link to another program, kept",
         [](const QString& tool, const QString&) { QFile::link("/usr/bin/true", tool); }, false, true, false},
        {"a link to another program, replaced",
         [](const QString& tool, const QString&) { QFile::link("/usr/bin/true", tool); }, true, true, true},
        {"a link ending like ours but not at a folder boundary",
         [](const QString& tool, const QString&) { QFile::link("/opt/x/share/notpallesk/pallesk", tool); },
         true, true, true},
        {"an empty folder, replaced", [](const QString& tool, const QString&) { QDir().mkpath(tool); }, true,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the file or link of one case from standing in the way
        // of the next.
        TemporaryFolder scratch;
        configuration.toolFolder = scratch.makeFolder("bin");
        c.prepare(tool(), *configuration.source);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to
        // count a link whose target is gone.
        const auto before = QFileInfo(tool()).exists() || QFileInfo(tool()).isSymLink();
        const auto beforeTarget = CommandLineToolFiles::linkDestination(tool());

        InstallRun run;
        run.replaceAnswer = c.answer;
        run.run(configuration);

        QStringList expected;
        if (c.asks)
            expected << "question: " + tool();
        if (c.replaced)
            expected << installed();
        EXPECT_EQ(run.events, expected);
        if (c.replaced) {
            EXPECT_EQ(CommandLineToolFiles::linkDestination(tool()), configuration.source);
        } else {
            // Confirms that the preparation really put something there, since its own results are
            // not checked. A kept link must still have its old target, and a kept file its single
            // byte "x".
            EXPECT_TRUE(before);
            EXPECT_EQ(CommandLineToolFiles::linkDestination(tool()), beforeTarget);
            if (!beforeTarget) {
                EXPECT_EQ(QFileInfo(tool()).size(), 1);
            }
        }
    }
}

TEST_F(CommandLineToolInstallerTest, OurOwnLinkIsOnlyReported)
{
    QDir().mkpath(configuration.toolFolder);
    ASSERT_TRUE(QFile::link(*configuration.source, tool()));
    struct stat before {};
    // lstat looks at the link itself. stat would follow it and report the source's inode, which
    // stays the same even if the link is made anew.
    ASSERT_EQ(::lstat(QFile::encodeName(tool()).constData(), &before), 0);

    InstallRun run;
    run.run(configuration);

    EXPECT_EQ(run.events, QStringList{"success: " + CommandLineToolInstaller::alreadyInstalledMessage()});
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(tool()).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(CommandLineToolInstallerTest, MissingToolFileDoesNothing)
{
    // Without a source the install must still emit finished, but show no prompt and not even
    // create the tool folder.
    configuration.source.reset();
    InstallRun run;
    run.run(configuration);
    EXPECT_TRUE(run.events.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(configuration.toolFolder));
}

TEST_F(CommandLineToolInstallerTest, MissingFoldersAreCreated)
{
    // Three levels are missing below the temporary folder, so creating just the last one would not
    // be enough.
    configuration.toolFolder = folder.filePath("usr/local/bin");
    InstallRun run;
    run.run(configuration);
    EXPECT_EQ(run.events, QStringList{installed()});
    EXPECT_EQ(CommandLineToolFiles::linkDestination(tool()), configuration.source);
}

// The direct install fails (the tool folder cannot be made, even by root, under a regular file); the
// privileged launcher then gets argument vectors, and its exit status decides what the user is told.
TEST_F(CommandLineToolInstallerTest, FallsBackToThePrivilegedLauncher)
{
    struct Case {
        const char* name;
        int exitCode;
        const char* errorOutput;
        QStringList expectedEvents;
    };
    const auto failure = "failure: " + CommandLineToolInstaller::failureMessage() + " / ";
    // Status 126 is taken as the user's own refusal and reported with nothing. Status 127 and 1
    // are failures that carry the launcher's error output, with the newline at its end trimmed.
    // The path of the link is not checked, because this launcher only records its arguments and
    // runs nothing: status 0 alone brings the success message.
    const std::vector<Case> cases = {
        {"authenticated", 0, "", {installed()}},
        {"authentication dismissed", 126, "Error executing command as another user: Request dismissed", {}},
        {"not authorised",
         127,
         "Error executing command as another user: Not authorized\n",
         {failure + "Error executing command as another user: Not authorized"}},
        {"failed without a message", 1, "", {failure}},
    };
    const auto blocker = folder.write("blocker", "file");
    configuration.toolFolder = blocker + "/bin";
    const auto log = folder.filePath("launcher.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher appends to the log, so calls from the previous case would otherwise be
        // counted again.
        QFile::remove(log);
        // Each call writes one line with every argument in brackets, which shows where one
        // argument ends even if it contains spaces. The script then prints the case's error text
        // and exits with its status.
        configuration.launcher = makeExecutable(
            folder.filePath("launcher"),
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '%1'\necho >> '%1'\n"
                           "printf '%2' >&2\nexit %3\n")
                .arg(log, c.errorOutput)
                .arg(c.exitCode)
                .toUtf8());

        InstallRun run;
        run.run(configuration);

        EXPECT_EQ(run.events, c.expectedEvents);
        QFile recorded(log);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        const auto calls = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
        // The folder is made first, and the link follows only if that succeeded. Status 0
        // therefore gives two lines, mkdir and ln, while 126 gives the mkdir line alone.
        QStringList expectedCalls{
            QStringLiteral("[%1][-p][--][%2]")
                .arg(QStandardPaths::findExecutable("mkdir"), configuration.toolFolder)};
        if (c.exitCode == 0)
            expectedCalls << QStringLiteral("[%1][-sfnT][--][%2][%3]")
                                 .arg(QStandardPaths::findExecutable("ln"), *configuration.source, tool());
        EXPECT_EQ(calls, expectedCalls);
    }
}

TEST_F(CommandLineToolInstallerTest, LauncherThatCannotStartIsAFailure)
{
    // The launcher is still the path from SetUp at which nothing exists, so the process cannot
    // start. The failure text has to name that path.
    configuration.toolFolder = folder.write("blocker", "file") + "/bin";
    InstallRun run;
    run.run(configuration);
    ASSERT_EQ(run.events.size(), 1);
    EXPECT_TRUE(run.events.first().startsWith("failure: " + CommandLineToolInstaller::failureMessage()));
    EXPECT_TRUE(run.events.first().contains(configuration.launcher));
}

TEST(CommandLineToolFilesTest, PrivilegedCommandsSkipAnExistingFolder)
{
    // The last argument says that the folder exists, which leaves out the mkdir command and makes
    // ln the only one.
    const auto commands =
        CommandLineToolFiles::privilegedCommands("/s", "/usr/local/bin", "/usr/local/bin/pallesk", true);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first().mid(1), (QStringList{"-sfnT", "--", "/s", "/usr/local/bin/pallesk"}));
    // The program is given by its absolute path, so the launcher does not have to search for it.
    EXPECT_TRUE(commands.first().first().startsWith('/'));
}

// Sources with quotes, backslashes and spaces give the same link directly and through the privileged
// commands (run here without a launcher).
TEST(CommandLineToolFilesTest, AwkwardSourcePathsLinkExactly)
{
    TemporaryFolder folder;
    for (const QString name : {"a \"quoted\" name", "back\\slash", "it's", "-dash", "ümlaut"}) {
        SCOPED_TRACE(name.toStdString());
        const auto source = folder.write(name + "/share/pallesk/pallesk", "#!/bin/sh\n");
        const auto direct = folder.filePath(name + "-direct");
        CommandLineToolFiles::installDirectly(source, direct, direct + "/pallesk");
        EXPECT_EQ(CommandLineToolFiles::linkDestination(direct + "/pallesk"), source);

        const auto privileged = folder.filePath(name + "-privileged");
        for (const auto& command :
             CommandLineToolFiles::privilegedCommands(source, privileged, privileged + "/pallesk", false)) {
            // The arguments go to the process as a list with no shell between, so quotes,
            // backslashes and spaces reach mkdir and ln unchanged.
            QProcess process;
            process.start(command.first(), command.mid(1));
            ASSERT_TRUE(process.waitForFinished());
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        }
        EXPECT_EQ(CommandLineToolFiles::linkDestination(privileged + "/pallesk"), source);
        // A link made by the install must not count as a foreign tool, or the next install would
        // ask before replacing it.
        EXPECT_FALSE(CommandLineToolFiles::isOtherToolInstalled(privileged + "/pallesk"));
    }
}

TEST(CommandLineToolFilesTest, PrivilegedLinkRefusesAFolderAtTheToolPath)
{
    TemporaryFolder folder;
    // With -T, ln treats the tool path as the link's own name and fails on a folder. Without it,
    // ln could succeed by placing the link inside, as bin/pallesk/s, which the check for an empty
    // folder would catch.
    const auto tool = folder.makeFolder("bin/pallesk");
    const auto command =
        CommandLineToolFiles::privilegedCommands("/s", folder.filePath("bin"), tool, true).first();
    QProcess process;
    process.start(command.first(), command.mid(1));
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(QDir(tool).isEmpty());
}

// The tool itself: paths become absolute and reach the application; --help and unknown options.
TEST(CommandLineToolScriptTest, HandsAbsolutePathsToTheApplication)
{
    TemporaryFolder folder;
    const auto script = folder.filePath("share/pallesk/pallesk");
    QDir().mkpath(folder.filePath("share/pallesk"));
    QDir().mkpath(folder.filePath("Pallesk"));
    ASSERT_TRUE(QFile::copy(PALLESK_TOOL_SCRIPT, script));
    const auto log = folder.filePath("application.log");
    makeExecutable(folder.filePath("Pallesk/pallesk"),
                   QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '%1'\n")
                       .arg(log)
                       .toUtf8());
    // The link lies outside share/pallesk, so the script has to follow it to its real place to
    // find the application under the same root.
    const auto link = folder.filePath("pallesk-link");
    ASSERT_TRUE(QFile::link(script, link));

    struct Case {
        QStringList arguments;
        int exitCode;
        bool runsApplication;
        QString applicationArguments;
        const char* output;
    };
    const QString cwd = folder.makeFolder("work");
    // A relative path is joined to the working directory, so "rel two" arrives as the work folder
    // plus "/rel two", still one argument. After "--" even "--help" is a path. An unknown option
    // ends with status 2 before the application starts.
    const std::vector<Case> cases = {
        {{"--help"}, 0, false, {}, "Usage: pallesk"},
        {{"-x"}, 2, false, {}, ""},
        {{"/abs/one", "rel two"}, 0, true, "[/abs/one][" + cwd + "/rel two]", ""},
        {{"--", "-dash", "--help"}, 0, true, "[" + cwd + "/-dash][" + cwd + "/--help]", ""},
        {{}, 0, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A log left by an earlier case would make this one look as if the application had run.
        QFile::remove(log);
        QProcess process;
        process.setWorkingDirectory(cwd);
        process.start(link, c.arguments);
        ASSERT_TRUE(process.waitForFinished());
        EXPECT_EQ(process.exitCode(), c.exitCode);
        // Every output contains the empty string, so this checks something only for --help.
        EXPECT_TRUE(process.readAllStandardOutput().contains(c.output));
        QFile recorded(log);
        const bool ran = recorded.open(QIODevice::ReadOnly);
        EXPECT_EQ(ran, c.runsApplication);
        if (ran) {
            EXPECT_EQ(QString::fromUtf8(recorded.readAll()), c.applicationArguments);
        }
    }
}
