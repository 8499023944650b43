/*
 * Exercises the path from desktop entry files to a running program: splitting an Exec line,
 * expanding its field codes for given files, choosing the default application for a type, and
 * launching it. The lookups read entries and association lists that each test writes into
 * temporary folders, so the applications installed on the machine don't decide the results. Pure
 * steps are checked through static calls, and launches through the files that the started programs
 * leave behind or must not leave behind.
 */
#include "DesktopApplications.h"

#include "Error.h"
#include "LocalPath.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// googletest makes a new fixture for each test, so both folders start afresh. A test writes its
// entries and lists first and then calls applications(), which hands the two folders over in place
// of the system's.
class DesktopApplicationsTest : public ::testing::Test {
protected:
    void writeEntry(const QString& id, const QString& exec, const QString& extra = {})
    {
        // The extra text follows Exec in the same group, so it must consist of whole “Key=value”
        // lines, such as “Terminal=true” with its line break.
        data.write(
            "applications/" + id,
            ("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n" + extra).toUtf8());
    }

    DesktopApplications applications() const
    {
        // The last argument names the desktop. It is what makes test-mimeapps.list count beside
        // the plain mimeapps.list.
        return DesktopApplications({config.path()}, {data.path()}, {"test"});
    }

    Testing::TemporaryFolder config;
    Testing::TemporaryFolder data;
};

using Command = QList<QByteArray>;

} // namespace

TEST_F(DesktopApplicationsTest, SplitsExecLinesLikeTheSpecificationOfDesktopEntries)
{
    // Quotes group blanks into one argument and keep an empty one, as in “app ""”. Within them a
    // backslash protects the next character: \$HOME becomes the literal text $HOME, with no
    // variable expanded. An unclosed quote makes the whole line invalid rather than giving the
    // parts read so far.
    const std::pair<QString, std::optional<QStringList>> cases[] = {
        {"gedit %U", QStringList{"gedit", "%U"}},
        {"\"/opt/My App/run\" --new  %f", QStringList{"/opt/My App/run", "--new", "%f"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME\"", QStringList{"sh", "-c", "echo \"hi\" $HOME"}},
        {"app \"\"", QStringList{"app", ""}},
        {"broken \"quote", std::nullopt},
    };
    for (const auto& [exec, expected] : cases)
        EXPECT_EQ(DesktopApplications::splitExec(exec), expected) << exec.toStdString();
}

TEST_F(DesktopApplicationsTest, ExpandsFieldCodesWithRawPaths)
{
    DesktopApplications::Entry entry{
        "viewer.desktop", "/apps/viewer.desktop", "Viewer", {}, "viewer-icon", false};
    // The byte 0xFF occurs nowhere in valid UTF-8, so this path survives only if it stays bytes
    // and is never decoded and encoded again.
    const QByteArray odd("/tmp/na\xffme one");
    const QList<QByteArray> files{"/tmp/a.txt", odd};
    struct Case {
        const char* exec;
        QList<Command> expected;
    };
    // With two files, %F gives one command holding both, and %f gives two commands with one file
    // each, also inside an argument like --file=%f. %U writes file URIs, in which byte 0xFF
    // becomes %FF and the blank %20. %d vanishes, %% becomes one percent sign, and a line without
    // a file code runs once without the files.
    const Case cases[] = {
        {"viewer %F", {{"viewer", "/tmp/a.txt", odd}}},
        {"viewer %f", {{"viewer", "/tmp/a.txt"}, {"viewer", odd}}},
        {"viewer %U", {{"viewer", "file:///tmp/a.txt", "file:///tmp/na%FFme%20one"}}},
        {"viewer %i --title=%c %k 100%%",
         {{"viewer", "--icon", "viewer-icon", "--title=Viewer", "/apps/viewer.desktop", "100%"}}},
        {"viewer --file=%f %d", {{"viewer", "--file=/tmp/a.txt"}, {"viewer", "--file=" + odd}}},
        {"viewer", {{"viewer"}}},
    };
    for (const auto& c : cases) {
        entry.exec = QString::fromUtf8(c.exec);
        EXPECT_EQ(DesktopApplications::commandLines(entry, files), c.expected) << c.exec;
    }
}

TEST_F(DesktopApplicationsTest, DefaultsComeFromMimeAppsListsThenTheCache)
{
    writeEntry("first.desktop", "/bin/true %f");
    writeEntry("second.desktop", "/bin/true %f");
    writeEntry("terminal.desktop", "/bin/true %f", "Terminal=true\n");
    writeEntry("missing.desktop", "/no/such/program %f");
    writeEntry("vendor-nested.desktop", "/bin/true %F");
    data.write("applications/mimeinfo.cache",
               "[MIME Cache]\ntext/plain=second.desktop;\nimage/png=first.desktop;\n");
    // The candidates are tried from the left: terminal.desktop needs a terminal and
    // missing.desktop names a program that doesn't exist, so first.desktop is taken. The cache
    // names second.desktop for the same type, but it is asked only when the lists give no answer,
    // as for image/png.
    config.write("mimeapps.list",
                 "[Default Applications]\ntext/plain=terminal.desktop;missing.desktop;first.desktop;\n");
    config.write("test-mimeapps.list", "[Default Applications]\ntext/x-csrc=vendor-nested.desktop\n");

    const auto apps = applications();
    EXPECT_EQ(apps.defaultApplication("text/plain")->id, QStringLiteral("first.desktop"));
    EXPECT_EQ(apps.defaultApplication("image/png")->id, QStringLiteral("first.desktop"));
    // A type without an association of its own takes its parent's.
    EXPECT_EQ(apps.defaultApplication("text/x-python")->id, QStringLiteral("first.desktop"));
    EXPECT_FALSE(apps.defaultApplication("audio/flac"));
    EXPECT_FALSE(apps.entry("../escape.desktop"));

    data.makeFolder("applications/vendor");
    ASSERT_TRUE(QFile::rename(data.filePath("applications/vendor-nested.desktop"),
                              data.filePath("applications/vendor/nested.desktop")));
    // A dash in an ID can stand for a folder, so vendor-nested.desktop is now found as
    // vendor/nested.desktop. The lookup object was made before the move and still has to find it.
    EXPECT_EQ(apps.defaultApplication("text/x-csrc")->id, QStringLiteral("vendor-nested.desktop"));
}

TEST_F(DesktopApplicationsTest, OpensAFileWhoseNameIsNotUtf8WithItsDefaultApplication)
{
    const QString copyTarget = data.filePath("opened-copy");
    // cp with a fixed target shows that the program got a path it could really open: the copy
    // exists only if the name arrived byte for byte.
    writeEntry("copier.desktop", "/bin/cp %f " + copyTarget);
    config.write("mimeapps.list", "[Default Applications]\ntext/plain=copier.desktop\n");
    const QString odd = LocalPath::fromBytes(LocalPath::toBytes(data.path()) + "/note\xe9.txt");
    // The inner printf builds the file name, and its octal \351 is the same byte as \xe9 above.
    // The outer one writes the contents.
    ASSERT_EQ(
        Testing::runShell(
            QStringLiteral("printf 'plain text\\n' > \"$(printf '%1/note\\351.txt')\"").arg(data.path())),
        0);

    applications().openFiles({odd});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copyTarget); }, 30000));
    QFile copy(copyTarget);
    // The program runs on its own, and cp creates its target before filling it, so existence alone
    // doesn't mean that there is something to read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy.size() > 0; }, 30000));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("plain text\n"));
}

TEST_F(DesktopApplicationsTest, AFileWithoutApplicationIsReportedAndNeverRun)
{
    // If it ran, the script would leave “run-me.ran” beside itself, which the last check looks
    // for. It has to be executable, or a wrong attempt to run it would fail unnoticed.
    const QString script = data.write("run-me", "#!/bin/sh\ntouch \"$0.ran\"\n");
    ASSERT_EQ(Testing::runShell("chmod +x '" + script + "'"), 0);
    try {
        applications().openFiles({script});
        FAIL() << "no application should be found";
    } catch (const GenericError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("There is no application set to open “run-me”."));
    }
    // A program started anyway would run in its own time, and nothing marks one that never starts: a
    // moment stands in for it.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(script + ".ran"));
}

TEST_F(DesktopApplicationsTest, AProgramThatCannotStartIsAnError)
{
    EXPECT_THROW(DesktopApplications::launch({"/no/such/program"}), GenericError);
    EXPECT_THROW(DesktopApplications::launch({}), GenericError);
}

TEST_F(DesktopApplicationsTest, TypesItemsWithoutContentsByTheirModeAndNeverWaitsOnAPipe)
{
    const QString pdf = data.write("paper.pdf", "%PDF-1.4\n");
    const QString script = data.write("run", "#!/bin/sh\necho hi\n");
    const QString pipe = data.filePath("pipe.pdf");
    // Opening a pipe for reading blocks until a writer comes, and none does here. Looking into its
    // contents to find the type would therefore hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = data.filePath("link.pdf");
    // The relative target is resolved in the folder of the link, so this leads to the pipe above.
    ASSERT_EQ(::symlink("pipe.pdf", QFile::encodeName(link).constData()), 0);
    struct Case {
        QString path;
        const char* type;
    };
    // The mode wins over the name: a pipe, a link to it and a folder keep their inode types in
    // spite of “.pdf”. The script has no suffix and is known by its contents. For a missing file
    // only the name is left to go by.
    const Case cases[] = {
        {pdf, "application/pdf"},
        {script, "application/x-shellscript"},
        {pipe, "inode/fifo"},
        {link, "inode/fifo"},
        {data.makeFolder("folder.pdf"), "inode/directory"},
        {QStringLiteral("/dev/null"), "inode/chardevice"},
        {data.filePath("missing.pdf"), "application/pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopApplications::mimeTypeOf(c.path), QString::fromLatin1(c.type))
            << c.path.toStdString();
}
