/*
 * Runs TextFileEditor on real files with a QPlainTextEdit: loading, delayed saving, changes from
 * outside, reverting and a save that fails. Each test loads through the fixture, which waits for
 * the load callback and then hooks the editor's question and state callbacks. A question is
 * answered at once from the answers list, so a test fills that list before the save that asks.
 * Saves come either from the delay after typing or directly from saveIfNeeded.
 */
#include "TextFileEditor.h"

#include "CommandsTestSupport.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utime.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// The marker for a file that can't be opened keeps it apart from an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Moves the file's date two seconds on, as a save by another application a moment later would.
void changeElsewhere(const QString& path, const QByteArray& bytes)
{
    // Read before the write below, which sets a date of its own.
    struct stat before {};
    ::stat(path.toUtf8().constData(), &before);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Counted from the old date, not from now: a write within the same second could otherwise
    // leave the date, in whole seconds, as it was.
    const utimbuf times{before.st_mtime + 2, before.st_mtime + 2};
    ::utime(path.toUtf8().constData(), &times);
}

// Goes through the cursor as a key press would, so the text becomes an undo step. Setting the
// whole text would clear the undo history.
void type(QPlainTextEdit& view, const QString& text)
{
    view.moveCursor(QTextCursor::End);
    view.insertPlainText(text);
}

} // namespace

class TextFileEditorTest : public ::testing::Test {
protected:
    // Turns the asynchronous load into a plain call. The answer is null if loading failed, with
    // the reason in error where the caller passed one.
    std::unique_ptr<TextFileEditor> load(const QString& path, std::exception_ptr* error = nullptr)
    {
        std::unique_ptr<TextFileEditor> loaded;
        bool done = false;
        TextFileEditor::load(path, &view,
                             [&](std::unique_ptr<TextFileEditor> editor, std::exception_ptr failure) {
                                 loaded = std::move(editor);
                                 if (error)
                                     *error = failure;
                                 done = true;
                             });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        if (loaded) {
            // Short to keep the tests quick, but it has to stay above the 80 ms between keys in
            // the typing test, or a save would come between two of them.
            loaded->saveDelayMilliseconds = 200;
            // Takes the place of the sheet: it notes the texts and buttons as one string and
            // answers before it returns, with the next entry of answers, or button 0 if none is
            // left.
            loaded->ask = [this](QWidget*, const Sheets::Alert& alert, std::function<void(int)> answer) {
                questions.append(alert.messageText + " | " + alert.informativeText + " | " +
                                 alert.buttons.join(", "));
                answer(answers.isEmpty() ? 0 : answers.takeFirst());
            };
            loaded->onStateChange = [this](TextFileEditor::State state) { states.append(state); };
        }
        return loaded;
    }

    TemporaryFolder folder;
    // The editors work on this view and their hooks use the lists below. They are locals of the
    // test bodies, so they are gone before these members are.
    QPlainTextEdit view;
    QStringList questions;
    QList<int> answers;
    QList<TextFileEditor::State> states;
};

TEST_F(TextFileEditorTest, OnlySmallUTF8FilesLoad)
{
    // The limit is 1024 × 1024 = 1,048,576 bytes and includes that size. In the invalid row, 0xE9
    // opens a three-byte sequence that the space after it can't continue.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error; // empty: loads
    } cases[] = {
        {"exactly 1 MB", QByteArray(1'048'576, 'a'), ""},
        {"one byte more", QByteArray(1'048'577, 'a'), "Only files up to 1 MB can be edited here."},
        {"invalid UTF-8", QByteArray("caf\xe9 au lait"),
         "This file isn\u2019t UTF-8 text, so it can\u2019t be edited here."},
        {"empty", QByteArray(), ""},
        {"UTF-8", QByteArray("caf\xc3\xa9"), ""},
    };
    for (const auto& c : cases) {
        const QString path = folder.write(QString::fromLatin1(c.name), c.bytes);
        std::exception_ptr error;
        auto editor = load(path, &error);
        // Looks at the first character: an empty string ends right there and stands for a file
        // that loads.
        if (*c.error) {
            EXPECT_FALSE(editor) << c.name;
            EXPECT_EQ(errorDescription(error), QString::fromUtf8(c.error)) << c.name;
        } else {
            ASSERT_TRUE(editor) << c.name << ": " << errorDescription(error).toStdString();
            EXPECT_EQ(view.toPlainText(), QString::fromUtf8(c.bytes)) << c.name;
            EXPECT_EQ(editor->state(), TextFileEditor::State::unchanged) << c.name;
            EXPECT_FALSE(view.isReadOnly());
        }
    }
    std::exception_ptr error;
    EXPECT_FALSE(load(folder.filePath("missing.txt"), &error));
    EXPECT_TRUE(error);
}

TEST_F(TextFileEditorTest, TypingSavesOnlyAfterTheLastKeyAndKeepsTheFileMode)
{
    // With the common umask of 022 a new file gets 0644, so a save that replaced the file without
    // carrying the mode over would show.
    const QString path = folder.write("note.txt", "hello");
    ::chmod(path.toUtf8().constData(), 0640);
    auto editor = load(path);
    ASSERT_TRUE(editor);
    // Keys 80 ms apart, each before the save delay of the one before has passed. A busy machine can
    // stretch a gap beyond the delay, and then the save may rightly have come: the file is only held to
    // "hello" when it was read within the delay of the last key.
    for (const char* piece : {" w", "or", "ld", "!"}) {
        type(view, QString::fromLatin1(piece));
        QElapsedTimer sinceKey;
        sinceKey.start();
        (void)waitUntil([&] { return sinceKey.elapsed() > 80; });
        const QByteArray contents = readFile(path);
        // Asked after the read, not before it. If the process is held up between the two, the
        // check is skipped instead of failing wrongly.
        if (sinceKey.elapsed() < editor->saveDelayMilliseconds) {
            EXPECT_EQ(contents, "hello") << "nothing is saved while typing goes on";
        }
    }
    EXPECT_EQ(editor->state(), TextFileEditor::State::edited);
    ASSERT_TRUE(waitUntil([&] { return editor->state() == TextFileEditor::State::saved; }));
    EXPECT_EQ(readFile(path), "hello world!");
    struct stat status {};
    ::stat(path.toUtf8().constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // Typing and taking it back to the saved text writes nothing.
    const QDateTime written = QFileInfo(path).lastModified();
    type(view, "?");
    view.textCursor().deletePreviousChar();
    ASSERT_TRUE(waitUntil([&] { return editor->state() == TextFileEditor::State::saved; }));
    // The date is finer than a second, so even a rewrite of the same bytes would show here.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(TextFileEditorTest, AnOutsideChangeAsksAndRevertIsOneUndo)
{
    const QString path = folder.write("note.txt", "first");
    auto editor = load(path);
    ASSERT_TRUE(editor);

    // The file now differs from what the editor loaded, and the typing below gives it something to
    // save. Both are needed for the question to come up.
    changeElsewhere(path, "theirs");
    type(view, " mine");
    answers = {0}; // Save Anyway
    // Saves without waiting for the delay. As the question is answered inside the call, the file
    // can be read right after it.
    editor->saveIfNeeded();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(),
              "\u201Cnote.txt\u201D was changed by another app. | Saving your edits replaces "
              "those changes. | Save Anyway, Keep Other Changes");
    EXPECT_EQ(readFile(path), "first mine");

    // The editor's own save above is its new point of comparison, so this counts as a second
    // outside change.
    changeElsewhere(path, "theirs again");
    type(view, " more");
    answers = {1}; // Keep Other Changes
    editor->saveIfNeeded();
    EXPECT_EQ(view.toPlainText(), "theirs again");
    EXPECT_EQ(editor->state(), TextFileEditor::State::unchanged);
    // The file's text has replaced the edits for good: undo must not bring " more" back.
    EXPECT_FALSE(view.document()->isUndoAvailable());
    EXPECT_EQ(readFile(path), "theirs again");

    // Revert goes back to the text of the first load, as one change that can be undone.
    type(view, " typed");
    // The view goes from "theirs again typed" to "first", past the reloaded "theirs again". That
    // differs from the file, so the state is edited.
    editor->revertChanges();
    EXPECT_EQ(view.toPlainText(), "first");
    EXPECT_EQ(editor->state(), TextFileEditor::State::edited);
    view.undo();
    EXPECT_EQ(view.toPlainText(), "theirs again typed");

    // A deleted file asks the same question; saving writes it again.
    ASSERT_TRUE(QFile::remove(path));
    answers = {0};
    editor->saveIfNeeded();
    // Two questions from the outside changes above and one for the deleted file.
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(readFile(path), "theirs again typed");
}

TEST_F(TextFileEditorTest, AFullDiskFailsTheSaveAndKeepsTheOldBytes)
{
    // A small file system of this process's own.
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0);
    // A new mount namespace can still share mount events with the one it was copied from. Making
    // every mount private keeps the small disk below out of the rest of the system.
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    const QString disk = folder.makeFolder("disk");
    // The old 20,000 bytes fit into 64k = 65,536. With the 60,000 typed characters the text is
    // 80,000 bytes, too much even for an empty disk of this size.
    ASSERT_EQ(::mount("tmpfs", disk.toUtf8().constData(), "tmpfs", 0, "size=64k"), 0);
    const QByteArray old(20'000, 'o');
    const QString path = disk + "/note.txt";
    {
        // The inner block closes the file, so its bytes are written out before the editor loads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    auto editor = load(path);
    ASSERT_TRUE(editor);
    type(view, QString(60'000, QLatin1Char('n')));
    editor->saveIfNeeded();
    EXPECT_EQ(editor->state(), TextFileEditor::State::failed);
    EXPECT_FALSE(editor->failureMessage().isEmpty());
    // Compared inside EXPECT_TRUE so that a failure doesn't print 20,000 bytes.
    EXPECT_TRUE(readFile(path) == old) << "the old file is whole";
    // Hidden files are listed too, as a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"note.txt"})
        << "no partial file stays";
    // The editor goes before the disk its file is on.
    editor.reset();
    ::umount2(disk.toUtf8().constData(), MNT_DETACH);
}
