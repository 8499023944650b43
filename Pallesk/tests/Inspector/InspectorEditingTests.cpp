#include "Defaults.h"
#include "ElidingLabel.h"
#include "InspectorPreviewBar.h"
#include "InspectorTestSupport.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "NotificationCenter.h"
#include "QueuedCalls.h"
#include "TextFileEditor.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::Testing {
namespace {

class InspectorEditingTest : public InspectorTest {
protected:
    void SetUp() override
    {
        Defaults::standard().setBoolean(QStringLiteral("InspectorShowsHex"), false);
        InspectorTest::SetUp();
    }

    // Inspects the file, presses Edit and waits for the editor.
    void startEditing(const QString& path)
    {
        inspect({path});
        ASSERT_TRUE(inspector->previewBar()->editButton()->isVisible());
        ASSERT_TRUE(inspector->previewBar()->editButton()->isEnabled());
        QTest::mouseClick(inspector->previewBar()->editButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return inspector->textFileEditor() != nullptr; }));
        EXPECT_EQ(inspector->previewBar()->editButton()->text(), QStringLiteral("Done"));
        EXPECT_FALSE(inspector->previewBar()->modeControl()->isEnabled());
        EXPECT_FALSE(inspector->textView()->isReadOnly());
    }

    void typeAtEnd(const QString& text)
    {
        auto* view = inspector->textView();
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, text);
    }

    static QByteArray contents(const QString& path)
    {
        QFile file;
        const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY);
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return "<unreadable>";
        return file.readAll();
    }

    [[nodiscard]] QString status() const { return inspector->previewBar()->statusLabel()->text(); }
};

TEST_F(InspectorEditingTest, TypingSavesASecondLaterAndDoneEndsEditing)
{
    const QString path = folder.write(QStringLiteral("notes.txt"), "first line\n");
    startEditing(path);
    // The bar, Revert and Done included, fits the narrowest inspector (240 wide, 14 on each side).
    EXPECT_LE(inspector->previewBar()->minimumSizeHint().width(), 240 - 28);
    typeAtEnd(QStringLiteral("typed"));
    EXPECT_EQ(status(), QStringLiteral("Edited"));
    EXPECT_TRUE(inspector->previewBar()->revertButton()->isEnabled());
    EXPECT_EQ(contents(path), QByteArray("first line\n"));
    ASSERT_TRUE(waitFor([&] { return status() == u"Saved"; }, 30000));
    EXPECT_EQ(contents(path), QByteArray("first line\ntyped"));

    // Revert puts the first text back, and then nothing is left to revert.
    QTest::mouseClick(inspector->previewBar()->revertButton(), Qt::LeftButton);
    EXPECT_EQ(inspector->textView()->toPlainText(), QStringLiteral("first line\n"));
    EXPECT_FALSE(inspector->previewBar()->revertButton()->isEnabled());

    QTest::mouseClick(inspector->previewBar()->editButton(), Qt::LeftButton);
    EXPECT_FALSE(inspector->textFileEditor());
    EXPECT_EQ(contents(path), QByteArray("first line\n"));
    EXPECT_TRUE(inspector->textView()->isReadOnly());
    EXPECT_EQ(inspector->previewBar()->editButton()->text(), QStringLiteral("Edit"));
    EXPECT_TRUE(inspector->previewBar()->modeControl()->isEnabled());
}

// A load error too long for the bar is cut at its end with an ellipsis, its start kept; the whole text is
// the tool tip.
TEST(InspectorPreviewBarTest, ALongErrorIsCutAtItsEnd)
{
    InspectorPreviewBar bar;
    bar.resize(240 - 28, 24);
    bar.showForFile(true, false);
    const QString error = QStringLiteral(
        "You don’t have permission to access “secret.txt”, which sits in a folder only its owner reads.");
    bar.showError(error);
    const ElidingLabel* label = bar.statusLabel();
    // The bar lays out in the event loop's own time.
    (void)QTest::qWaitFor([&] { return label->shownText().endsWith(u'\u2026'); }, 30000);
    ASSERT_LT(label->width(), label->fontMetrics().horizontalAdvance(error));
    const QString shown = label->shownText();
    EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
    EXPECT_TRUE(error.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_TRUE(label->toolTip().contains(error)) << label->toolTip().toStdString();
}

TEST_F(InspectorEditingTest, OnlyFilesUpToOneMegabyteCanBeEdited)
{
    inspect({folder.write(QStringLiteral("limit.txt"), QByteArray(1'048'576, 'a'))});
    EXPECT_TRUE(inspector->previewBar()->editButton()->isEnabled());
    inspect({folder.write(QStringLiteral("large.txt"), QByteArray(1'048'577, 'a'))});
    EXPECT_TRUE(inspector->previewBar()->editButton()->isVisible());
    EXPECT_FALSE(inspector->previewBar()->editButton()->isEnabled());
    EXPECT_EQ(inspector->previewBar()->editButton()->toolTip(),
              QStringLiteral("Only files up to 1 MB can be edited here."));
    // A picture has the switch but no Edit.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(folder.filePath(QStringLiteral("red.png")));
    inspect({folder.filePath(QStringLiteral("red.png"))});
    EXPECT_TRUE(inspector->previewBar()->isVisible());
    EXPECT_FALSE(inspector->previewBar()->editButton()->isVisible());
}

TEST_F(InspectorEditingTest, AnotherSelectionSavesFirstAndTheSameSelectionKeepsTheEditor)
{
    const QString first = folder.write(QStringLiteral("first.txt"), "one");
    const QString second = folder.write(QStringLiteral("second.txt"), "two");
    startEditing(first);
    typeAtEnd(QStringLiteral("!"));
    auto* editor = inspector->textFileEditor();
    inspect({first});
    EXPECT_EQ(inspector->textFileEditor(), editor);
    EXPECT_EQ(inspector->textView()->toPlainText(), QStringLiteral("one!"));

    typeAtEnd(QStringLiteral("?"));
    inspector->update({itemAt(second)}, folder.path(), provider);
    ASSERT_TRUE(waitFor([&] { return inspector->textFileEditor() == nullptr; }));
    EXPECT_EQ(contents(first), QByteArray("one!?"));
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"two"; }));
    // A save comes a second after an edit, by the editor's timer; nothing marks one that must not come, so
    // the second file is looked at once that second has passed.
    QTest::qWait(1200);
    EXPECT_EQ(contents(second), QByteArray("two"));
}

TEST_F(InspectorEditingTest, ALoadOvertakenByAnotherSelectionWritesNothing)
{
    const QString first = folder.write(QStringLiteral("first.txt"), "one");
    const QString second = folder.write(QStringLiteral("second.txt"), "two");
    inspect({first});
    // Every worker is held, so the editor's load waits behind them.
    const int workers = Jobs::pool().maxThreadCount();
    QSemaphore hold;
    for (int index = 0; index < workers; ++index)
        Jobs::pool().start([&hold] { hold.acquire(); });
    QTest::mouseClick(inspector->previewBar()->editButton(), Qt::LeftButton);
    inspector->update({itemAt(second)}, folder.path(), provider);
    // The new selection's delay passes while the load is held (its timer's firing marks nothing outside).
    QTest::qWait(InspectorViewController::updateDelayMilliseconds + 50);
    hold.release(workers);
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"two"; }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(inspector->textFileEditor());
    EXPECT_TRUE(inspector->textView()->isReadOnly());
    EXPECT_EQ(inspector->textView()->toPlainText(), QStringLiteral("two"));
    EXPECT_EQ(contents(first), QByteArray("one"));
}

TEST_F(InspectorEditingTest, TheUnmountAnnouncementSavesBeforeItReturns)
{
    const QString path = folder.write(QStringLiteral("on-volume.txt"), "start");
    startEditing(path);
    typeAtEnd(QStringLiteral(" end"));
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), folder.path()}});
    EXPECT_EQ(contents(path), QByteArray("start end"));
    EXPECT_FALSE(inspector->textFileEditor());
}

TEST_F(InspectorEditingTest, ANameThatIsNotUTF8IsEditedInPlace)
{
    const QByteArray name = LocalPath::toBytes(folder.path()) + "/caf\xe9.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);
    const QString path = LocalPath::fromBytes(name);
    startEditing(path);
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("caf\uFFFD.txt"));
    EXPECT_EQ(inspector->textView()->toPlainText(), QStringLiteral("latin"));
    typeAtEnd(QStringLiteral("-1"));
    QTest::mouseClick(inspector->previewBar()->editButton(), Qt::LeftButton);
    EXPECT_EQ(contents(path), QByteArray("latin-1"));
    struct stat status {};
    ASSERT_EQ(::stat(name.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // No other file was made beside it.
    EXPECT_EQ(runProgram(QStringLiteral("ls"), {QStringLiteral("-A"), folder.path()}).count('\n'), 1);
}

} // namespace
} // namespace Pallesk::Testing

namespace Pallesk::Testing {
namespace {

// Makes the folder refuse new files, which every save writes beside the old one: read-only for a user,
// immutable for root (whom permissions do not stop); false where neither holds.
bool refuseNewFilesIn(const QString& folder)
{
    const QByteArray bytes = LocalPath::toBytes(folder);
    if (::geteuid() == 0) {
        int exitCode = -1;
        (void)runProgram(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}, &exitCode);
        if (exitCode != 0)
            return false;
    } else if (::chmod(bytes.constData(), 0555) != 0) {
        return false;
    }
    const QByteArray probe = bytes + "/probe";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}

void allowNewFilesIn(const QString& folder)
{
    if (::geteuid() == 0)
        (void)runProgram(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    (void)::chmod(LocalPath::toBytes(folder).constData(), 0755);
}

// Done after a save that could not happen, or after keeping another app's changes: the preview shows what
// the file holds, not the text that was typed.
TEST_F(InspectorEditingTest, DoneShowsWhatTheFileHoldsWhenTheEditsWereNotSaved)
{
    const QString locked = folder.makeFolder(QStringLiteral("locked"));
    const QString path = folder.write(QStringLiteral("locked/notes.txt"), "kept");
    startEditing(path);
    typeAtEnd(QStringLiteral(" typed"));
    if (!refuseNewFilesIn(locked)) {
        allowNewFilesIn(locked);
        GTEST_SKIP() << "this file system cannot refuse new files here";
    }
    QTest::mouseClick(inspector->previewBar()->editButton(), Qt::LeftButton);
    allowNewFilesIn(locked);
    EXPECT_FALSE(inspector->textFileEditor());
    QMessageBox* alert = window->findChild<QMessageBox*>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("couldn’t be saved"))) << alert->text().toStdString();
    alert->buttons().first()->click();
    EXPECT_EQ(contents(path), QByteArray("kept"));
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"kept"; }))
        << inspector->textView()->toPlainText().toStdString();
    EXPECT_TRUE(inspector->textView()->isReadOnly());
    EXPECT_EQ(inspector->previewBar()->editButton()->text(), QStringLiteral("Edit"));

    // Done while the question about another app's change is open; keeping that change shows it.
    startEditing(path);
    std::function<void(int)> answer;
    inspector->textFileEditor()->ask = [&](QWidget*, const Sheets::Alert&, std::function<void(int)> done) {
        answer = std::move(done);
    };
    typeAtEnd(QStringLiteral(" again"));
    ASSERT_EQ(runShell(QStringLiteral("printf theirs > '%1' && touch -d '+1 minute' '%1'").arg(path)), 0);
    QTest::mouseClick(inspector->previewBar()->editButton(), Qt::LeftButton);
    ASSERT_TRUE(answer);
    EXPECT_EQ(inspector->textView()->toPlainText(), QStringLiteral("kept again"));
    answer(1);
    EXPECT_EQ(contents(path), QByteArray("theirs"));
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"theirs"; }))
        << inspector->textView()->toPlainText().toStdString();
}

TEST_F(InspectorEditingTest, TheHexSwitchChoosesThePreviewAgain)
{
    const QString path = folder.write(QStringLiteral("switch.txt"), "AB");
    inspect({path});
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"AB"; }));
    QTest::mouseClick(inspector->previewBar()->hexButton(), Qt::LeftButton);
    EXPECT_TRUE(Defaults::standard().boolean(QStringLiteral("InspectorShowsHex")).value_or(false));
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText().startsWith(u"00000000  41 42"); }));
    EXPECT_FALSE(inspector->previewBar()->editButton()->isVisible());
    QTest::mouseClick(inspector->previewBar()->previewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"AB"; }));
    EXPECT_TRUE(inspector->previewBar()->editButton()->isVisible());
}

TEST_F(InspectorEditingTest, AnEditOfAFileChangedOnDiskWaitsForTheAnswerAfterTheSelectionMovesOn)
{
    const QString path = folder.write(QStringLiteral("shared.txt"), "mine");
    const QString other = folder.write(QStringLiteral("other.txt"), "other");
    startEditing(path);
    std::function<void(int)> answer;
    inspector->textFileEditor()->ask = [&](QWidget*, const Sheets::Alert&, std::function<void(int)> done) {
        answer = std::move(done);
    };
    typeAtEnd(QStringLiteral(" edits"));
    // Another program writes the file meanwhile (a minute later, so its date differs), once the typing
    // has landed.
    ASSERT_TRUE(runQueuedCalls());
    ASSERT_EQ(runShell(QStringLiteral("printf theirs > '%1' && touch -d '+1 minute' '%1'").arg(path)), 0);
    inspector->update({itemAt(other)}, folder.path(), provider);
    ASSERT_TRUE(waitFor([&] { return bool(answer); }));
    EXPECT_FALSE(inspector->textFileEditor());
    ASSERT_TRUE(waitFor([&] { return inspector->textView()->toPlainText() == u"other"; }));
    // Save Anyway, after the selection moved on: the edits reach the file, not the other one's text.
    answer(0);
    EXPECT_EQ(contents(path), QByteArray("mine edits"));
    EXPECT_EQ(contents(other), QByteArray("other"));

    // Keep Other Changes leaves the file as the other program wrote it, and the preview shown alone.
    startEditing(path);
    answer = nullptr;
    inspector->textFileEditor()->ask = [&](QWidget*, const Sheets::Alert&, std::function<void(int)> done) {
        answer = std::move(done);
    };
    typeAtEnd(QStringLiteral(" again"));
    ASSERT_EQ(runShell(QStringLiteral("printf theirs > '%1' && touch -d '+2 minutes' '%1'").arg(path)), 0);
    inspector->update({itemAt(other)}, folder.path(), provider);
    ASSERT_TRUE(waitFor([&] { return bool(answer) && inspector->textView()->toPlainText() == u"other"; }));
    answer(1);
    EXPECT_EQ(contents(path), QByteArray("theirs"));
    EXPECT_EQ(inspector->textView()->toPlainText(), QStringLiteral("other"));
}

} // namespace
} // namespace Pallesk::Testing
