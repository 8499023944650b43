/*
 * Exercises a size-limited file store against a real temporary folder. The usual path is read,
 * then markUnreadable when the caller can't decode the bytes, then write, which sets unreadable
 * contents aside before replacing them; state and keptAsidePath tell what happened. Appending is a
 * separate static path that needs no earlier read. Both refuse pipes, devices and folders with a
 * StoredFileError, and a watchdog on the pipe shows that they did so without blocking. Links are
 * followed to their target and must still be links afterwards.
 */
#include "PipeWatchdog.h"
#include "StoredFile.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Small enough for a row to sit on either side of it: the 8 bytes "12345678" are read, the 9 bytes
// "123456789" are refused.
constexpr qint64 limit = 8;

// A file that can't be opened gives the same empty array as an empty file, so only a comparison
// with non-empty bytes also proves that the file is there.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QDir::System is what makes pipes and dangling links show up; without it the comparison before
// and after a refused write would miss them.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Each row puts something at the store's path (or at the target of a link there), reads it, and writes new
// contents: what was read, whether the write landed, and what was kept aside of an unreadable file.
TEST(StoredFile, WhatStandsAtThePathDecidesReadingAndWriting)
{
    // For leftAlone the write must throw and the folder must keep the same entries; for lands the
    // new bytes must be readable through the path.
    enum class Write { lands, leftAlone };
    struct Case {
        const char* what;
        // Runs before the StoredFile is constructed. It gets the folder as well as the path so
        // that a row can put a link's target somewhere else inside it.
        std::function<void(const TemporaryFolder&, const QString& path)> make;
        StoredFile::State state;
        // No value means that read gives no bytes, as for a missing file, one over the limit or a
        // pipe. An empty array is a different answer: the file was read and holds nothing.
        std::optional<QByteArray> read;
        // Decoding is the store's business, not StoredFile's, so the test plays the store here and
        // reports the failure itself after a successful read.
        bool decodesAsUnreadable;
        Write write;
        // The contents of the file kept aside at the write, and the folder it lands in ("" for the store's).
        std::optional<QByteArray> keptAside;
        const char* keptIn;
    };
    // The bytes are captured by value because the returned function runs long after this call's
    // parameter is gone. A failed ASSERT inside leaves just that function, and the row goes on.
    const auto file = [](const QByteArray& bytes) {
        return [bytes](const TemporaryFolder&, const QString& path) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        };
    };
    const auto link = [](const char* target) {
        return [target](const TemporaryFolder&, const QString& path) {
            ASSERT_TRUE(QFile::link(QString::fromLatin1(target), path));
        };
    };
    // The target lies in a folder of its own, so a file kept beside the target can be told from
    // one kept beside the link.
    const auto linkElsewhere = [](const QByteArray& bytes) {
        return [bytes](const TemporaryFolder& folder, const QString& path) {
            const QString target = folder.write(QStringLiteral("elsewhere/target.json"), bytes);
            ASSERT_TRUE(QFile::link(target, path));
        };
    };
    const Case cases[] = {
        {"nothing there", [](const TemporaryFolder&, const QString&) {}, StoredFile::State::missing,
         std::nullopt, false, Write::lands, std::nullopt, ""},
        {"a file of the limit's size", file("12345678"), StoredFile::State::read, "12345678", false,
         Write::lands, std::nullopt, ""},
        {"a file its store can't decode", file("{cut"), StoredFile::State::unreadable, "{cut", true,
         Write::lands, "{cut", ""},
        {"an empty file its store can't decode", file(""), StoredFile::State::unreadable, "", true,
         Write::lands, std::nullopt, ""},
        {"a file over the limit", file("123456789"), StoredFile::State::unreadable, std::nullopt, false,
         Write::lands, "123456789", ""},
        {"a link to a file elsewhere", linkElsewhere("{\"a\":1}"), StoredFile::State::read, "{\"a\":1}",
         false, Write::lands, std::nullopt, ""},
        {"a link to a file over the limit", linkElsewhere("123456789"), StoredFile::State::unreadable,
         std::nullopt, false, Write::lands, "123456789", "elsewhere"},
        {"a named pipe",
         [](const TemporaryFolder&, const QString& path) {
             // Nothing opens the other end of this pipe, so a plain blocking open for reading
             // would wait without end.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         StoredFile::State::notRegularFile, std::nullopt, false, Write::leftAlone, std::nullopt, ""},
        {"a link to /dev/zero", link("/dev/zero"), StoredFile::State::notRegularFile, std::nullopt, false,
         Write::leftAlone, std::nullopt, ""},
        {"a folder", [](const TemporaryFolder&, const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         StoredFile::State::notRegularFile, std::nullopt, false, Write::leftAlone, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("store.json"));
        c.make(folder, path);
        // Taken before the store touches the path, as the later checks compare the kind of thing
        // there, link target included, with this one.
        const QString kindBefore = pathKind(path);
        StoredFile stored(path, limit);
        {
            // The braces end the watchdog's life right after the read, so it covers neither the
            // state checks nor the write.
            const PipeWatchdog watchdog({path});
            EXPECT_EQ(stored.read(), c.read);
            EXPECT_FALSE(watchdog.fired()) << "the read waited on the pipe";
        }
        // Has to come between read and write: "{cut" is within the limit and reads well, and this
        // call alone turns its state to unreadable, which makes the write keep it aside. The empty
        // file is marked too, but with no bytes to lose nothing is kept.
        if (c.decodesAsUnreadable)
            stored.markUnreadable();
        EXPECT_EQ(stored.state(), c.state);

        // Listed after the read and before the write, so any temporary or kept file that a refused
        // write leaves behind shows as a difference.
        const QStringList before = entries(folder.path());
        if (c.write == Write::leftAlone) {
            try {
                stored.write("new");
                // ADD_FAILURE neither throws nor returns, so the checks after the handler still
                // run and show what the unwanted write did.
                ADD_FAILURE() << "written over";
            } catch (const StoredFileError& error) {
                EXPECT_EQ(error.kind(), StoredFileError::Kind::notRegularFile);
            }
            EXPECT_EQ(pathKind(path), kindBefore);
            EXPECT_EQ(entries(folder.path()), before);
            continue;
        }
        stored.write("new");
        EXPECT_EQ(contents(path), "new");
        // A missing file becomes a plain file; otherwise the kind stays. For a link this shows
        // that the write went through to the target, as replacing the link itself would turn it
        // into a file.
        EXPECT_EQ(pathKind(path),
                  kindBefore == QStringLiteral("nothing") ? QStringLiteral("file") : kindBefore);
        EXPECT_EQ(stored.keptAsidePath().has_value(), c.keptAside.has_value());
        // The EXPECT above doesn't stop the test on a mismatch, so both optionals are checked
        // before they are dereferenced.
        if (c.keptAside && stored.keptAsidePath()) {
            const QString kept = *stored.keptAsidePath();
            EXPECT_EQ(contents(kept), *c.keptAside);
            // For a link the kept file belongs beside the target: the row over the limit expects
            // it in "elsewhere", not in the folder that holds the link.
            EXPECT_EQ(QFileInfo(kept).absolutePath(), folder.filePath(QString::fromLatin1(c.keptIn)));
            const QString name = QFileInfo(kept).fileName();
            // The note goes before the extension, so a kept store.json still ends in .json.
            EXPECT_TRUE(name.contains(QStringLiteral(" (unreadable, ")) &&
                        name.endsWith(QStringLiteral(").json")))
                << name.toStdString();
        }
        // The next write is over the store's own contents: nothing more is kept.
        stored.write("newer");
        // The path describes the latest write alone: the first write may have set it, and this one
        // must clear it again.
        EXPECT_FALSE(stored.keptAsidePath());
        EXPECT_EQ(contents(path), "newer");
    }
}

// Checks the name's form with a fixed time first, then the search for a free name with real
// writes.
TEST(StoredFile, AKeptFileNeverTakesTheNameOfAnEarlierOne)
{
    const QDateTime at(QDate(2026, 12, 29), QTime(12, 5, 32));
    // The note goes before the last dot, so "com.wexfold.Pallesk.json" keeps its inner dots, and
    // at the end when there is no dot. The time is written 12-05-32 without colons, and a number,
    // if given, follows it.
    EXPECT_EQ(StoredFile::keptAsideName(QStringLiteral("Transfer History.json"), at),
              QStringLiteral("Transfer History (unreadable, 2026-12-29 12-05-32).json"));
    EXPECT_EQ(StoredFile::keptAsideName(QStringLiteral("com.wexfold.Pallesk.json"), at, 2),
              QStringLiteral("com.wexfold.Pallesk (unreadable, 2026-12-29 12-05-32, 2).json"));
    EXPECT_EQ(StoredFile::keptAsideName(QStringLiteral("known_hosts"), at),
              QStringLiteral("known_hosts (unreadable, 2026-12-29 12-05-32)"));

    // Earlier kept files under every name of the next few seconds: the new one takes a numbered name.
    const TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("store.json"), "{first");
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // Kept names are exact to the second, so the names for now, +1, +2 and +3 seconds are all
    // occupied. A write two seconds from now finds its plain name taken and has to number it; both
    // writes below must fall within this span.
    for (int second = 0; second < 4; ++second)
        earlier.append(folder.write(
            StoredFile::keptAsideName(QStringLiteral("store.json"), now.addSecs(second)), "earlier"));
    QStringList kept;
    for (const char* unreadable : {"{first", "{second"}) {
        // The round before left the store's own "{}" here. Starting again with an undecodable file
        // and a new StoredFile makes the second round keep something too, with the first round's
        // numbered file already in the folder.
        QFile::remove(path);
        folder.write(QStringLiteral("store.json"), unreadable);
        StoredFile stored(path, limit);
        // Both texts are within the limit of 8 bytes ("{first" has 6, "{second" 7), so read
        // returns them and it takes markUnreadable to have them kept.
        ASSERT_TRUE(stored.read());
        stored.markUnreadable();
        stored.write("{}");
        ASSERT_TRUE(stored.keptAsidePath());
        EXPECT_EQ(contents(*stored.keptAsidePath()), unreadable);
        // Matches a number alone between the last comma and the bracket, as in ", 2).json". A
        // plain name ends in ", 2026-12-29 12-05-32).json", whose hyphens and space keep it from
        // matching.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(", [0-9]+\\)\\.json$"))
                        .match(*stored.keptAsidePath())
                        .hasMatch())
            << stored.keptAsidePath()->toStdString();
        EXPECT_FALSE(kept.contains(*stored.keptAsidePath()));
        kept.append(*stored.keptAsidePath());
    }
    // Checked after both rounds, so an overwrite by either of them would show, including the
    // second kept file landing on the first.
    for (const auto& name : earlier)
        EXPECT_EQ(contents(name), "earlier");
    EXPECT_EQ(contents(kept[0]), "{first");
}

// Appended lines must start on a line of their own, whatever the last byte of the file is.
TEST(StoredFile, AppendingKeepsTheLastLineWhole)
{
    const struct {
        const char* what;
        std::optional<QByteArray> before;
        // A line feed goes in first when the file has bytes and the last one isn't a line feed.
        // Without it "a 1" would run on as "a 1b 2"; a lone carriage return at the end becomes a
        // full "\r\n".
        QByteArray after;
    } cases[] = {
        {"no file yet", std::nullopt, "b 2\n"},
        {"an empty file", "", "b 2\n"},
        {"a last line with its line feed", "a 1\n", "a 1\nb 2\n"},
        {"a last line without one", "a 1", "a 1\nb 2\n"},
        {"a last line ending in a carriage return", "a 1\r", "a 1\r\nb 2\n"},
    };
    for (const auto& c : cases) {
        const TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("sub/known_hosts"));
        // With no value the test writes nothing under "sub", so the append itself has to bring
        // about the file; an empty value makes an empty file first.
        if (c.before)
            folder.write(QStringLiteral("sub/known_hosts"), *c.before);
        StoredFile::appendLines(path, "b 2\n");
        EXPECT_EQ(contents(path), c.after) << c.what;
    }

    // Through a link, the target grows and the link stays.
    const TemporaryFolder folder;
    const QString target = folder.write(QStringLiteral("edited/known_hosts"), "a 1");
    const QString path = folder.filePath(QStringLiteral("known_hosts"));
    ASSERT_TRUE(QFile::link(target, path));
    StoredFile::appendLines(path, "b 2\n");
    EXPECT_EQ(contents(target), "a 1\nb 2\n");
    // Writing a new file and renaming it over the path would give the right text but lose the
    // link; this catches it.
    EXPECT_EQ(pathKind(path), QStringLiteral("link to ") + target);
}

// Opening a pipe for writing blocks while nobody reads it, and /dev/null would accept the bytes
// and drop them without an error. So the refusal has to come from the kind of file, not from a
// failed write.
TEST(StoredFile, AppendingRefusesWhatIsNoRegularFileWithoutWaiting)
{
    const TemporaryFolder folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString nullLink = folder.filePath(QStringLiteral("null"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), nullLink));
    // The pipe stays in the folder for all three rounds, so the watchdog can be set on it even
    // when the path under test is the link or the folder.
    for (const auto& path : {pipe, nullLink, folder.makeFolder(QStringLiteral("folder"))}) {
        const QString kindBefore = pathKind(path);
        const PipeWatchdog watchdog({pipe});
        try {
            StoredFile::appendLines(path, "b 2\n");
            ADD_FAILURE() << "appended to " << kindBefore.toStdString();
        } catch (const StoredFileError& error) {
            EXPECT_EQ(error.kind(), StoredFileError::Kind::notRegularFile);
            EXPECT_FALSE(error.reason().isEmpty());
        }
        EXPECT_FALSE(watchdog.fired()) << kindBefore.toStdString();
        // The refusal must leave the thing itself in place, not replace it with a regular file.
        EXPECT_EQ(pathKind(path), kindBefore);
    }
}
