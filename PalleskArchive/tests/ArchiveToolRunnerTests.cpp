/*
 * Checks how an outside archive tool is run and how its output becomes one readable error. The
 * first test feeds sample texts straight to the message picker, and the others start small scripts
 * or system programs to see the picked line arrive in the thrown error. Output, exit status, a
 * regular tick, a cancel and a watch callback all meet in one run call, so the later tests check
 * which of them decides the ending. Those tests depend on real time: a tick comes about every half
 * second, and the scripts' sleeps are chosen around that.
 */
#include "ArchiveError.h"
#include "ArchiveToolRunner.h"
#include "CancellationToken.h"
#include "Eventually.h"
#include "ProcessRunner.h"
#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace Pallesk::Testing {

TEST(ArchiveToolRunnerTest, TheFailureMessageIsTheLastTellingLineWithoutItsToolPrefix)
{
    // An empty result means that no line says what failed, and the caller then needs a reason of
    // its own. Blank lines, progress lines and the closing remark about a delayed exit are passed
    // over, and the last remaining line wins, as with first and second. Only one tool prefix is
    // removed, so "zip: tar: both" keeps "tar: both". The Unicode line separator splits lines like
    // a line feed does. A full disk is the exception to the last line winning, since the lines
    // after it only tell of its results.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"tar: x: Cannot stat: No such file\ntar: Error exit delayed from previous errors.\n",
         QStringLiteral("x: Cannot stat: No such file")},
        {"bsdtar: x: Not found in archive\nbsdtar: Error exit delayed from previous errors.\n",
         QStringLiteral("x: Not found in archive")},
        {"", std::nullopt},
        {"In: 100 bytes, compression 50%\r\nCurrent: a.txt\n   \n\t\n", std::nullopt},
        {"ditto: first\nditto: second\n", QStringLiteral("second")},
        {"zip: tar: both\n", QStringLiteral("tar: both")},
        {"odd\xe2\x80\xa8  last line  \xc2\x85", QStringLiteral("last line")},
        // bsdtar's passphrase prompts (no line break of their own) and libarchive's stray error number.
        {"Enter passphrase:Enter passphrase:Enter passphrase:a.txt: Too many incorrect passphrases: Unknown "
         "error -1\nbsdtar: Error exit delayed from previous errors.\n",
         QStringLiteral("a.txt: Too many incorrect passphrases")},
        {"Enter passphrase:Enter passphrase:", std::nullopt},
        // A warning about work done as asked is not the failure.
        {"../../x: Path contains '..': Unknown error -1\nbsdtar: Removing leading '/' from member names\n"
         "bsdtar: Error exit delayed from previous errors.\n",
         QStringLiteral("../../x: Path contains '..'")},
        {"zip warning: No such device or address\n", QStringLiteral("No such device or address")},
        // A full disk, said before the lines about the write that failed.
        {"zip I/O error: No space left on device\n\nzip error: Output file write failure (write error on "
         "zip file)\n",
         QStringLiteral("No space left on device")},
        {"bsdtar: a.bin: Write failed: No space left on device\nbsdtar: Error exit delayed from previous "
         "errors.\n",
         QStringLiteral("a.bin: Write failed: No space left on device")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ArchiveToolRunner::toolFailureMessage(QString::fromUtf8(text)), expected) << text;
    // The stray byte has already become the replacement character in the conversion to QString,
    // and it must pass through without costing the rest of the line.
    EXPECT_EQ(ArchiveToolRunner::toolFailureMessage(QString::fromUtf8("tar: caf\xff\n")),
              QStringLiteral("caf\uFFFD"));

    // Names are bounded in their middle, never inside a surrogate pair; the words around them and the reason
    // at the end stay whole.
    const QString name(300, u'A');
    // The limit applies to each run of characters without blanks: the first 50, an ellipsis and
    // the last 50. In the lines below the colon belongs to the run and uses up one of the last 50,
    // which is why one A is chopped off the expected text.
    const QString shortName = QString(50, u'A') + QChar(0x2026) + QString(50, u'A');
    // One face is two UTF-16 units, so 50 units are 25 faces and the cut falls between two pairs.
    const QString face = QStringLiteral("\U0001F600");
    // About 720 units of short words. None is long enough to be shortened by itself, so only the
    // bound on the whole message can take effect.
    const QString words = QStringLiteral("a long name ").repeated(60);
    const std::pair<QString, QString> bounded[] = {
        {name + QStringLiteral(": Could not stat ") + name + QStringLiteral(": File name too long\n"),
         shortName.chopped(1) + QStringLiteral(": Could not stat ") + shortName.chopped(1) +
             QStringLiteral(": File name too long")},
        {QString(5000, u'x'), QString(50, u'x') + QChar(0x2026) + QString(50, u'x')},
        {face.repeated(2000), face.repeated(25) + QChar(0x2026) + face.repeated(25)},
    };
    for (const auto& [line, expected] : bounded)
        EXPECT_EQ(ArchiveToolRunner::toolFailureMessage(QStringLiteral("bsdtar: ") + line), expected);
    // Names with blanks in them, too long together: the text loses its middle, keeping what failed and why.
    const auto message = ArchiveToolRunner::toolFailureMessage(QStringLiteral("Can't create '") + words +
                                                               QStringLiteral("': File name too long"));
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(message);
    EXPECT_LE(message->size(), ArchiveToolRunner::longestMessage);
    EXPECT_TRUE(message->startsWith(QStringLiteral("Can't create 'a long name"))) << message->toStdString();
    EXPECT_TRUE(message->endsWith(QStringLiteral("': File name too long"))) << message->toStdString();
}

TEST(ArchiveToolRunnerTest, AFailingToolGivesItsLineOrTheReasonAndOutputGoesToTheFile)
{
    TemporaryFolder folder;
    // The script writes to both outputs and exits with 1, so one tool shows which stream is chosen
    // in each of the runs below.
    const QString tool = folder.write(QStringLiteral("fake-tool"),
                                      "#!/bin/sh\necho out\necho 'tar: x' >&2\n"
                                      "echo 'tar: Error exit delayed from previous errors.' >&2\nexit 1\n");
    // The script is started directly, not through a shell, so it needs the execute bit.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old text is longer than the new output. If the file were overwritten without being
    // emptied first, it would read "out", a line break and then "contents".
    const QString output = folder.write(QStringLiteral("out.txt"), "old contents");
    try {
        ArchiveToolRunner::run(tool, {}, {}, output, QStringLiteral("The archive couldn’t be extracted."));
        ADD_FAILURE() << "succeeded";
    } catch (const ArchiveError& error) {
        // The delayed exit line is passed over and the prefix removed, which leaves x from "tar:
        // x".
        EXPECT_EQ(error, ArchiveError::toolFailed(QStringLiteral("x")));
    }
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("out\n"));

    // Without a file for it, standard output is read after the error output (zip says there what failed).
    try {
        ArchiveToolRunner::run(tool, {}, {}, {}, QStringLiteral("The archive couldn’t be extracted."));
        ADD_FAILURE() << "succeeded";
    } catch (const ArchiveError& error) {
        // With standard output read last, its line is now the last telling one and wins over x.
        EXPECT_EQ(error, ArchiveError::toolFailed(QStringLiteral("out")));
    }

    // The program fails without printing a word, so the reason handed in by the caller becomes the
    // whole description.
    try {
        ArchiveToolRunner::run(QStringLiteral("/bin/false"), {}, {}, {},
                               QStringLiteral("The archive couldn’t be created."));
        ADD_FAILURE() << "succeeded";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The archive couldn’t be created."));
    }
    // A tool that could not be started is a different error from one that ran and failed, so
    // callers can tell the two apart.
    EXPECT_THROW(
        ArchiveToolRunner::run(folder.filePath(QStringLiteral("missing")), {}, {}, {}, QStringLiteral("r")),
        ProcessLaunchError);
    EXPECT_NO_THROW(ArchiveToolRunner::run(QStringLiteral("/bin/true"), {}, {}, {}, QStringLiteral("r")));
}

TEST(ArchiveToolRunnerTest, TicksCarryThePidAndErrorOutputAndACancelEndsTheTool)
{
    TemporaryFolder folder;
    // The trap turns the termination signal into a successful exit, so the exit status alone would
    // look like a finished job. The short sleeps matter because the shell runs the trap only
    // between them.
    const QString tool =
        folder.write(QStringLiteral("slow-tool"), "#!/bin/sh\necho 'working' >&2\ntrap 'exit 0' TERM\n"
                                                  "while :; do sleep 0.1; done\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QList<std::pair<qint64, QString>> ticks;
    {
        // The inner block limits the cancelled token to this run. Were the scope still in force
        // further down, the run of /bin/true would be cancelled as well.
        CancellationToken token;
        const CurrentCancellation::Scope scope(token);
        EXPECT_THROW(ArchiveToolRunner::run(tool, {}, {}, {}, QStringLiteral("r"),
                                            [&](qint64 pid, const QString& errors) {
                                                ticks.append({pid, errors});
                                                // Cancelling from inside the second tick makes the
                                                // expected count exact: a third tick would mean the
                                                // run went on after the cancel.
                                                if (ticks.size() == 2)
                                                    token.cancel();
                                            }),
                     CancellationError)
            << "a tool that exits 0 after the cancel still ends in cancellation";
    }
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_GT(ticks.first().first, 0);
    // The script prints its line once, at the start, yet the second tick still has it. A tick
    // therefore carries all error output so far, not just what is new.
    EXPECT_EQ(ticks.last().second, QStringLiteral("working\n"));

    ticks.clear();
    ArchiveToolRunner::run(QStringLiteral("/bin/true"), {}, {}, {}, QStringLiteral("r"),
                           [&](qint64 pid, const QString& errors) {
                               ticks.append({pid, errors});
                           });
    EXPECT_TRUE(ticks.isEmpty()) << "a tool ending within half a second gets no tick";
}

TEST(ArchiveToolRunnerTest, AWatchThatThrowsEndsTheToolAtOnce)
{
    TemporaryFolder folder;
    // The tool creates this file after sleeping for a second, so its existence would show that the
    // tool outlived the watch's error.
    const QString marker = folder.filePath(QStringLiteral("ran-on"));
    int watched = 0;
    QList<qint64> ticks;
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - started; };
    try {
        ArchiveToolRunner::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("sleep 1; touch '%1'").arg(marker)}, {}, {},
            QStringLiteral("r"), [&](qint64 pid, const QString&) { ticks.append(pid); },
            [&] {
                ++watched;
                // 600 milliseconds lie after the first tick at about 500 and well before the tool
                // would touch the marker at 1000.
                if (elapsed() >= std::chrono::milliseconds(600))
                    throw ArchiveError::toolFailed(QStringLiteral("stopped"));
            });
        ADD_FAILURE() << "the tool ran to its end";
    } catch (const ArchiveError& error) {
        // The watch's own error must come out unchanged, not replaced by one about the tool having
        // been ended.
        EXPECT_EQ(error, ArchiveError::toolFailed(QStringLiteral("stopped")));
    }
    // More than ten calls in about 600 milliseconds means gaps of less than roughly 60.
    EXPECT_GT(watched, 10) << "the watch runs far more often than the tick";
    EXPECT_GE(ticks.size(), 1) << "the half-second tick goes on beside the watch";
    // Ended: its process is gone (or only waits to be reaped), so no touch can follow.
    ASSERT_FALSE(ticks.isEmpty());
    // In /proc the state letter follows the program name, which stands in parentheses and may
    // itself hold blanks or a closing parenthesis. So the search starts from the last one: in
    // "1234 (sh) Z 1" the letter is two places after it. Z is a process that has ended and was not
    // yet reaped, and a file that cannot be opened means it is gone altogether.
    const auto ended = [pid = ticks.first()] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    };
    // Polled, since the process may take a moment to disappear after run has thrown.
    EXPECT_TRUE(eventually(ended)) << "the tool still runs";
    EXPECT_FALSE(QFile::exists(marker)) << "the tool was ended";
}

} // namespace Pallesk::Testing
