// The extraction script run by a local dash exactly as the server's sh runs it: the script on standard
// input, which stays open until the script ends (closing it stops the script).
#include "RemoteArchiveExtraction.h"

#include "TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::TemporaryFolder;

namespace {

// Runs the script with dash and collects what interpretResult() needs. A given path replaces PATH
// for the script and the tools it calls, while the rest of the environment stays.
ShellScriptResult runScript(const QString& script, const QString& path = {})
{
    QProcess process;
    if (!path.isEmpty()) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), path);
        process.setProcessEnvironment(environment);
    }
    // Started by its absolute path, so dash itself need not be in the folder a test gives as PATH.
    process.start(QStringLiteral("/usr/bin/dash"), {QStringLiteral("-s")});
    EXPECT_TRUE(process.waitForStarted());
    process.write(script.toUtf8());
    // The input is left open on purpose while waiting: its end would tell the script to stop. The
    // script therefore has to exit by itself within 60 seconds.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Does both halves of an extraction, writing the script and reading its result, and gives the path
// of the extracted item. A failed extraction arrives as a RemoteExtractionError.
QString extractLocally(const QString& archive, const QString& folder,
                       const QString& folderName = QStringLiteral("Archive"), const QString& path = {})
{
    const auto text = RemoteArchiveExtraction::script(archive, folder, folderName, QStringLiteral("TEST-ID"));
    EXPECT_TRUE(text);
    return RemoteArchiveExtraction::interpretResult(runScript(*text, path), QFileInfo(archive).fileName());
}

// Builds an archive from a folder of files with a shell command run inside that folder.
QString makeArchive(const TemporaryFolder& folder, const QString& name, const QString& command,
                    const QStringList& files)
{
    // Each file holds its own name as its content, which lets a test recognise it after
    // extraction. The archive is made beside this folder, not in it, so it can't pack itself.
    const QString source = folder.makeFolder(QStringLiteral("source-") + name);
    for (const auto& file : files)
        folder.write(QStringLiteral("source-") + name + u'/' + file, file.toUtf8());
    const QString archive = folder.filePath(name);
    // The command's "%1" is filled with the archive's path first. Paths stand between single
    // quotes, so the names used here must not contain one.
    const QString line = QStringLiteral("cd '%1' && %2").arg(source, command.arg(archive));
    EXPECT_EQ(Testing::runShell(line), 0) << line.toStdString();
    return archive;
}

QStringList entries(const QString& folder)
{
    // Hidden entries are included because the staging folder's name begins with a dot; otherwise a
    // leftover would go unseen.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST(RemoteArchiveExtraction, SuffixesDecideTheKind)
{
    using Kind = RemoteArchiveKind;
    // "a.tar.gz" must match as tar and not as gzip, and case does not matter. A name that is only
    // a suffix, such as ".zip", has no kind.
    const struct {
        const char* name;
        std::optional<Kind> kind;
    } cases[] = {
        {"a.tar.gz", Kind::tar},      {"A.TGZ", Kind::tar},     {"b.tar.bz2", Kind::tar},
        {"c.zip", Kind::zip},         {"d.7z", Kind::sevenZip}, {"e.rar", Kind::rar},
        {"notes.txt.gz", Kind::gzip}, {"f.bz2", Kind::bzip2},   {".zip", std::nullopt},
        {"plain.txt", std::nullopt},  {".gz", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto matched = RemoteArchiveExtraction::match(QString::fromUtf8(testCase.name));
        EXPECT_EQ(matched ? std::optional(matched->kind) : std::nullopt, testCase.kind) << testCase.name;
    }
}

TEST(RemoteArchiveExtraction, ResultsAreReadFromTheMarkers)
{
    using RemoteArchiveExtraction::interpretResult;
    // Other output before the marker is skipped, and the path keeps its space.
    EXPECT_EQ(interpretResult({0, "noise\npallesk-extracted:/srv/a b\n", ""}, "x.zip"),
              QStringLiteral("/srv/a b"));
    const auto failure = [](const ShellScriptResult& result) {
        try {
            (void)interpretResult(result, "x.zip");
        } catch (const RemoteExtractionError& error) {
            return error;
        }
        // Returned when nothing was thrown; it equals none of the expected errors, so the
        // comparison fails.
        return RemoteExtractionError::unsupportedArchive("no failure");
    };
    EXPECT_EQ(failure({3, "", "pallesk-missing-tool:unzip\n"}),
              RemoteExtractionError::missingTool("unzip", "x.zip"));
    // A missing tool is reported even when the status is 0 and a result was printed.
    EXPECT_EQ(failure({0, "pallesk-extracted:/a\n", "pallesk-missing-tool:7z\n"}),
              RemoteExtractionError::missingTool("7z", "x.zip"));
    // A status other than 0 outweighs the printed result. The message is the last line that is not
    // blank, trimmed: "  bad archive \t" becomes "bad archive".
    EXPECT_EQ(failure({1, "pallesk-extracted:/a\n", "first\n  bad archive \t\n  \n"}),
              RemoteExtractionError::failed("x.zip", QStringLiteral("bad archive")));
    // Status 0 without a marker is still a failure, only without a message.
    EXPECT_EQ(failure({0, "", ""}), RemoteExtractionError::failed("x.zip", std::nullopt));
}

TEST(RemoteArchiveExtraction, ScriptsUnwrapOneTopItemAndNumberClashes)
{
    TemporaryFolder folder;
    // The quote, the space and the dollar sign would break the script if the path were not quoted
    // for the shell.
    const QString target = folder.makeFolder(QStringLiteral("it's $HOME"));
    // The __MACOSX folder beside "top" must not count as a second item, or "top" would not be
    // unwrapped.
    const QString zip =
        makeArchive(folder, QStringLiteral("top.zip"),
                    QStringLiteral("mkdir top && mv a b top/ && mkdir __MACOSX && touch __MACOSX/x"
                                   " && python3 -m zipfile -c '%1' top __MACOSX"),
                    {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(extractLocally(zip, target), target + QStringLiteral("/top"));
    // The first run took the name "top", so the same archive now gets the next free one.
    EXPECT_EQ(extractLocally(zip, target), target + QStringLiteral("/top 2"));
    EXPECT_EQ(entries(target), (QStringList{"top", "top 2"})) << "no __MACOSX and no staging folder";
    EXPECT_EQ(entries(target + QStringLiteral("/top 2")), (QStringList{"a", "b"}));

    const QString several =
        makeArchive(folder, QStringLiteral("several.tar.xz"), QStringLiteral("tar -cJf '%1' one two"),
                    {QStringLiteral("one"), QStringLiteral("two")});
    // Two items at the top are kept together in a folder with the given name.
    EXPECT_EQ(extractLocally(several, target, QStringLiteral("several")),
              target + QStringLiteral("/several"));
    EXPECT_EQ(entries(target + QStringLiteral("/several")), (QStringList{"one", "two"}));

    const QString gz = makeArchive(folder, QStringLiteral("notes.txt.gz"),
                                   QStringLiteral("gzip -c notes.txt > '%1'"), {QStringLiteral("notes.txt")});
    // Occupies the name the archive would unpack to. The number then goes before the suffix:
    // "notes 2.txt", not "notes.txt 2".
    folder.write(QStringLiteral("it's $HOME/notes.txt"), "taken");
    EXPECT_EQ(extractLocally(gz, target), target + QStringLiteral("/notes 2.txt"));
    QFile extracted(target + QStringLiteral("/notes 2.txt"));
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), "notes.txt");

    // The file's name really contains backslashes, followed by "b" and "n". --no-unquote stops tar
    // from reading them as escapes, and the script must not turn them into control characters when
    // it prints the path.
    const QString backslash =
        makeArchive(folder, QStringLiteral("slash.tar"),
                    QStringLiteral("printf x > 'a\\b\\nc' && tar --no-unquote -cf '%1' 'a\\b\\nc'"), {});
    EXPECT_EQ(extractLocally(backslash, target), target + QStringLiteral("/a\\b\\nc"))
        << "printf keeps backslashes";
}

TEST(RemoteArchiveExtraction, AMissingToolIsReported)
{
    TemporaryFolder folder;
    const QString zip = makeArchive(folder, QStringLiteral("a.zip"),
                                    QStringLiteral("python3 -m zipfile -c '%1' f"), {QStringLiteral("f")});
    // A PATH holding only what the script itself needs besides the archive tools.
    const QString bin = folder.makeFolder(QStringLiteral("bin"));
    // Only these three are linked. The archive was made earlier with the normal PATH, so python3
    // is missing just for the extraction.
    for (const auto* tool : {"mkdir", "rm", "mv"})
        QFile::link(QStringLiteral("/usr/bin/") + QLatin1String(tool), bin + u'/' + QLatin1String(tool));
    try {
        (void)extractLocally(zip, folder.path(), QStringLiteral("a"), bin);
        FAIL() << "no unzip, bsdtar or python3 on the PATH";
    } catch (const RemoteExtractionError& error) {
        // unzip is the tool named, though bsdtar or python3 would also have served.
        EXPECT_EQ(error, RemoteExtractionError::missingTool("unzip", "a.zip"));
    }
    // The target also holds the archive, its source and "bin", so only staging names are looked
    // for.
    EXPECT_EQ(entries(folder.path()).filter(QStringLiteral(".pallesk-extracting-")), QStringList());
}

TEST(RemoteArchiveExtraction, ARarThat7zCannotUnpackFallsThroughToBsdtar)
{
    TemporaryFolder folder;
    const QString target = folder.makeFolder(QStringLiteral("target"));
    // A 7z without a RAR codec: it leaves a stray file in its output folder and fails.
    const QString bin = folder.makeFolder(QStringLiteral("bin"));
    // The loop finds the argument that begins with -o and cuts that prefix off: "-o/x" leaves the
    // file "/x/stray". Then it prints an error and exits with 2.
    folder.write(QStringLiteral("bin/7z"),
                 "#!/bin/sh\nfor a; do case $a in -o*) touch \"${a#-o}/stray\";; esac; done\n"
                 "echo 'ERROR: Unsupported Method' >&2\nexit 2\n");
    QFile::setPermissions(bin + QStringLiteral("/7z"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const auto* tool : {"mkdir", "rm", "mv", "touch", "bsdtar"})
        QFile::link(QStringLiteral("/usr/bin/") + QLatin1String(tool), bin + u'/' + QLatin1String(tool));
    const QString archive = QStringLiteral(PALLESK_FIXTURES "/stored.rar");
    // Had the stray file stayed in the staging folder, there would be two items and no unwrapping
    // to "only.txt".
    EXPECT_EQ(extractLocally(archive, target, QStringLiteral("stored"), bin),
              target + QStringLiteral("/only.txt"));
    EXPECT_EQ(entries(target), QStringList{"only.txt"}) << "nothing of the failed 7z is left";

    QFile::remove(bin + QStringLiteral("/bsdtar"));
    try {
        (void)extractLocally(archive, target, QStringLiteral("stored"), bin);
        FAIL() << "7z failed and there is no bsdtar";
    } catch (const RemoteExtractionError& error) {
        // 7z was found but failed, so its own error is reported and not a missing tool.
        EXPECT_EQ(error,
                  RemoteExtractionError::failed("stored.rar", QStringLiteral("ERROR: Unsupported Method")));
    }
    EXPECT_EQ(entries(target), QStringList{"only.txt"});
}

TEST(RemoteArchiveExtraction, ClosingTheInputStopsTheScriptAndRemovesTheStaging)
{
    TemporaryFolder folder;
    const QString target = folder.makeFolder(QStringLiteral("target"));
    // A "gzip" that never ends stands in for a long extraction.
    const QString bin = folder.makeFolder(QStringLiteral("bin"));
    // exec puts sleep in the place of the shell, so ending this process ends the sleep too and
    // leaves no child behind.
    folder.write(QStringLiteral("bin/gzip"), "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(bin + QStringLiteral("/gzip"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const auto* tool : {"mkdir", "rm", "mv", "sleep"})
        QFile::link(QStringLiteral("/usr/bin/") + QLatin1String(tool), bin + u'/' + QLatin1String(tool));
    const auto text = RemoteArchiveExtraction::script(folder.filePath("slow.gz"), target, "slow", "TEST-ID");
    ASSERT_TRUE(text);

    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/usr/bin/dash"), {QStringLiteral("-s")});
    process.write(text->toUtf8());
    ASSERT_TRUE(process.waitForBytesWritten());
    const QString staged = target + QStringLiteral("/.pallesk-extracting-TEST-ID/slow");
    // Waits up to 30 seconds, 1500 times 20 ms, for the output file. Closing the input earlier
    // could stop the script before there was any staging to remove.
    for (int i = 0; i < 1500 && !QFileInfo::exists(staged); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(staged)) << "the script never began its work";
    process.closeWriteChannel();
    // The limit of 20 seconds is well below the 60 of the sleep, so finishing in time shows that
    // the script was stopped and did not just run out.
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(entries(target), QStringList());
}

TEST(RemoteArchiveExtraction, LineBreaksInTheDestinationAreRefused)
{
    // The result is read back from a single marker line, which a line break in the path would cut
    // short.
    EXPECT_THROW((void)RemoteArchiveExtraction::script("/a.zip", "/srv/two\nlines", "x", "ID"),
                 RemoteExtractionError);
    EXPECT_THROW((void)RemoteArchiveExtraction::script("/a.zip", "/srv", "x\ny", "ID"),
                 RemoteExtractionError);
    // A name without a known archive suffix gives no script, and does not throw.
    EXPECT_FALSE(RemoteArchiveExtraction::script("/a.txt", "/srv", "x", "ID"));
    const auto root = RemoteArchiveExtraction::script("/a.zip", "/", "x", "ID");
    // The root is written as an empty text, so that adding "/x" gives "/x" and not "//x".
    EXPECT_TRUE(root->contains(QStringLiteral("folder=''\n")));
}
