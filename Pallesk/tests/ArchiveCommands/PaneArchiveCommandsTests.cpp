// The archive commands on real panes: Return on an archive lists it (asking for an encrypted ZIP archive's
// password), Back at its root and Enclosing Folder return with the archive selected, Copy to the other
// pane writes a folder out through the archive's export; Compress As makes and selects a new archive (Escape
// cancels it), and the Extract commands queue one job for the selected archives, asking for passwords first.
#include "ArchiveCommands.h"
#include "ArchiveModules.h"
#include "BridgedPane.h"
#include "LocalFileSystemProvider.h"
#include "PaneArchiveCommands.h"
#include "PaneCommands.h"
#include "QueuedCalls.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"
#include "TransferJob.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {
// Declared by hand, with no header behind it, so the signature and the namespace must match the
// definition exactly or the test program does not link.
void registerPalleskArchive();
} // namespace Pallesk

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = PaneCommands;

// Each test gets a fresh fixture, and so its own folders, settings and transfer queue. Tests pack
// archives from "tree" into "shown", open a pane there and drive it through the controller or
// through commands. Most steps finish later on other threads, so a test waits for a visible state
// before it checks anything.
class PaneArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered outside the fixture object, so it outlives a test unless TearDown takes it
        // back.
        registerPalleskArchive();
        PaneArchiveCommands::registerCommandSet();
        folder.write(QStringLiteral("tree/docs/readme.txt"), "Read me first.\n");
        folder.write(QStringLiteral("tree/docs/guide/intro.md"), "intro\n");
        folder.write(QStringLiteral("tree/notes.txt"), "notes\n");
        folder.makeFolder(QStringLiteral("shown"));
        folder.makeFolder(QStringLiteral("other"));
    }
    // Undoes what SetUp left outside the fixture, so that the next test in the same process starts
    // without it.
    void TearDown() override
    {
        PaneCommandSets::remove(QStringLiteral("archives.open"));
        ArchiveModules::set(std::nullopt);
    }

    // Runs the program inside "tree", so arguments such as "." or "docs" are found there and the
    // members are named relative to it. The archive itself must be given by an absolute path, or
    // it would land in "tree". A failed ASSERT ends only this helper; the calling test runs on
    // with the failure recorded.
    void pack(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(folder.filePath(QStringLiteral("tree")));
        process.start(program, arguments);
        // False both when the program cannot be started and when it takes longer than a minute.
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Returns only after the first listing has ended, so a test can select rows at once. The panes
    // are locals of the test body and are therefore destroyed before the fixture's stores and
    // queue that they were built with.
    std::unique_ptr<BridgedPane> paneAt(const QString& path)
    {
        auto pane = std::make_unique<BridgedPane>(local, path, defaults, viewOptions, recentFolders,
                                                  transfers.queue());
        // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
        // function that returns a pane.
        EXPECT_TRUE(waitUntil([&] { return !pane->controller.isLoading(); }));
        return pane;
    }

    static bool showsArchive(BridgedPane& pane)
    {
        // The identifier tells an archive's provider from the local one, whose id is "local". A
        // pane that is still loading counts as not showing the archive, so a wait on this also
        // waits for the listing.
        return !pane.controller.isLoading() && pane.controller.provider()->id().startsWith(u"archive:");
    }

    // The archive password prompt shown on the pane's window, and one of its buttons.
    static QDialog* prompt(BridgedPane& pane)
    {
        // The field is looked up by its object name anywhere below the pane's window, and its
        // window() is the dialog around it. A dialog that was closed but not yet deleted is hidden
        // and gives null, the same as no dialog at all.
        auto* field = pane.window.findChild<QLineEdit*>(QStringLiteral("archivePasswordField"));
        return field && field->window()->isVisible() ? qobject_cast<QDialog*>(field->window()) : nullptr;
    }
    static QPushButton* button(QDialog* dialog, const QString& title)
    {
        // Compares the whole title, and gives null when no button has it; most callers click the
        // result unchecked.
        for (auto* candidate : dialog->findChildren<QPushButton*>()) {
            if (candidate->text() == title)
                return candidate;
        }
        return nullptr;
    }
    static void send(BridgedPane& pane, const QString& id, const QVariant& represented = {})
    {
        // Performs the command directly, without asking validateAction first. Tests that care
        // whether the command is enabled check that themselves beforehand.
        Command command;
        command.id = id;
        command.representedObject = represented;
        pane.bridge->performCommand(command);
    }
    QStringList entriesOf(const QString& relativeFolder) const
    {
        // Hidden brings in names that begin with a dot, and System brings in FIFOs, which Qt
        // otherwise leaves out. The tests that count entries to notice a staging folder, or that
        // use a FIFO as the archive, depend on both.
        QDir dir(folder.filePath(relativeFolder));
        return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
    }

    static QStringList names(BridgedPane& pane)
    {
        QStringList names;
        for (const auto& item : pane.controller.items())
            names.append(item.name);
        // Sorted here so that the comparisons do not depend on the order in which the pane shows
        // its rows.
        names.sort();
        return names;
    }

    TemporaryFolder folder;
    // Must stay above defaults, which is built from its path, as defaults must stay above the two
    // stores that use it; members are built in this order and destroyed in reverse. A separate
    // folder keeps the settings file out of the listings the tests compare.
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("archive-pane-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneArchiveTest, ReturnOnAZipListsItAndBackOrEnclosingFolderReturnWithTheArchiveSelected)
{
    const QString archive = folder.filePath(QStringLiteral("shown/t.zip"));
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select(QStringLiteral("t.zip"));
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*pane); }));
    EXPECT_EQ(names(*pane), (QStringList{"docs", "notes.txt"}));
    EXPECT_TRUE(pane->controller.browsing().showsFileAsFolder());
    // The archive was just opened and no folder inside it visited, so Back can only mean leaving
    // it.
    EXPECT_TRUE(pane->bridge->validateAction(C::goBack)) << "Back leaves the archive at its root";

    pane->select(QStringLiteral("docs"));
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil(
        [&] { return !pane->controller.isLoading() && pane->controller.currentPath() == u"/docs"; }));
    EXPECT_EQ(names(*pane), (QStringList{"guide", "readme.txt"}));
    pane->controller.browsing().goBack();
    // "/" is the archive's root but would be the path of the local root too, so the path alone
    // proves little; the provider is checked right after.
    ASSERT_TRUE(
        waitUntil([&] { return !pane->controller.isLoading() && pane->controller.currentPath() == u"/"; }));
    EXPECT_TRUE(showsArchive(*pane));

    pane->controller.browsing().goBack();
    ASSERT_TRUE(waitUntil([&] { return !pane->controller.isLoading() && !showsArchive(*pane); }));
    EXPECT_EQ(pane->controller.currentPath(), folder.filePath(QStringLiteral("shown")));
    EXPECT_EQ(pane->controller.provider()->id(), QStringLiteral("local"));
    ASSERT_EQ(pane->controller.selectedItems().size(), 1);
    EXPECT_EQ(pane->controller.selectedItems().first().path, archive);

    // Nothing is selected anew: this opens the archive that going back has just left selected,
    // which the checks above made sure of.
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*pane); }));
    pane->controller.browsing().openEnclosingFolder();
    ASSERT_TRUE(waitUntil([&] { return !pane->controller.isLoading() && !showsArchive(*pane); }));
    ASSERT_EQ(pane->controller.selectedItems().size(), 1);
    EXPECT_EQ(pane->controller.selectedItems().first().path, archive);
}

TEST_F(PaneArchiveTest, AnEncryptedZipAsksForItsPasswordAndCancelStaysPut)
{
    const QString archive = folder.filePath(QStringLiteral("shown/secret.zip"));
    // -P hands zip the password on its command line, so it does not stop to ask for one.
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                 QStringLiteral("pa55"), archive, QStringLiteral(".")});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    // Hides the fixture's prompt() and, unlike it, also returns a dialog that is no longer
    // visible. That is why the waits below test isVisible() themselves.
    const auto prompt = [&]() -> QDialog* {
        auto* field = pane->window.findChild<QLineEdit*>(QStringLiteral("archivePasswordField"));
        return field ? qobject_cast<QDialog*>(field->window()) : nullptr;
    };
    const auto button = [&](QDialog* dialog, const QString& title) -> QPushButton* {
        for (auto* candidate : dialog->findChildren<QPushButton*>()) {
            if (candidate->text() == title)
                return candidate;
        }
        return nullptr;
    };

    pane->select(QStringLiteral("secret.zip"));
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return prompt() && prompt()->isVisible(); }));
    QDialog* dialog = prompt();
    const QString texts = [&] {
        QStringList all;
        for (auto* label : dialog->findChildren<QLabel*>())
            all.append(label->text());
        return all.join(u'\n');
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("“secret.zip” is protected with a password.")))
        << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Enter its password to open it."))) << texts.toStdString();
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->echoMode(), QLineEdit::Password);
    // Checked here because the button of the second prompt is clicked further down without a test
    // for null.
    ASSERT_NE(button(dialog, QStringLiteral("Open")), nullptr);
    // Watched from before the click: the cancelled prompt may be deleted by the events after it, and its
    // address may then be the next prompt's.
    const QPointer<QDialog> cancelled(dialog);
    button(dialog, QStringLiteral("Cancel"))->click();
    QApplication::processEvents();
    // Cancel must leave the pane both on the local provider and in the folder it was in.
    EXPECT_FALSE(showsArchive(*pane));
    EXPECT_EQ(pane->controller.currentPath(), folder.filePath(QStringLiteral("shown")));

    // A new prompt: the cancelled one is gone.
    pane->controller.openSelectedItems();
    // The cancelled dialog may still exist, hidden, when the second one is asked for. The wait
    // therefore needs a visible prompt, and either the old dialog deleted or a different one
    // found.
    ASSERT_TRUE(waitUntil([&] {
        return prompt() && prompt()->isVisible() && (cancelled.isNull() || prompt() != cancelled.data());
    }));
    dialog = prompt();
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("pa55"));
    button(dialog, QStringLiteral("Open"))->click();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*pane); }));
    EXPECT_EQ(names(*pane), (QStringList{"docs", "notes.txt"}));
}

TEST_F(PaneArchiveTest, CopyToTheOtherPaneWritesAFolderOutThroughTheExport)
{
    const QString archive = folder.filePath(QStringLiteral("shown/t.tar.xz"));
    // -a makes bsdtar choose the compression from the archive's name, here xz from ".tar.xz".
    pack(QStringLiteral("bsdtar"),
         {QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"), archive, QStringLiteral(".")});
    auto left = paneAt(folder.filePath(QStringLiteral("shown")));
    auto right = paneAt(folder.filePath(QStringLiteral("other")));
    // The two panes are built apart and know nothing of each other, so the test supplies the
    // lookup that the command uses to find its target. It has to be set before the command is
    // validated.
    left->controller.findOtherPane = [&] { return &right->controller; };
    ASSERT_TRUE(left->waitForRows(1));
    left->select(QStringLiteral("t.tar.xz"));
    left->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return showsArchive(*left); }));
    left->select(QStringLiteral("docs"));
    ASSERT_TRUE(left->bridge->validateAction(C::copyToOtherPane));
    left->send(C::copyToOtherPane);
    ASSERT_TRUE(transfers.waitUntilIdle());
    // A file two levels down, so the check covers the nested folders and the bytes as well as the
    // top folder.
    QFile copied(folder.filePath(QStringLiteral("other/docs/guide/intro.md")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("intro\n"));
    EXPECT_TRUE(right->waitForRows(1));
}

TEST_F(PaneArchiveTest, EscapeCancelsAnOpeningThatIsStillReading)
{
    // A FIFO under an archive's name whose writer never writes: the opening job waits for data.
    const QString fifo = folder.filePath(QStringLiteral("shown/slow.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    // Shared by both threads: the test sets it to let the writer close the pipe and end.
    std::atomic<bool> release{false};
    std::thread writer([&] {
        int fd = -1;
        // With O_NONBLOCK, opening a FIFO for writing fails until a reader has it open, so this
        // retries every 10 ms, 1000 times at most, about 10 seconds. A blocking open would hang
        // the thread, and the join below, if the pane never opened the file.
        for (int tries = 0; tries < 1000 && fd < 0 && !release; ++tries) {
            fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                ::usleep(10000);
        }
        // The write end stays open with nothing written, so the reader gets neither data nor an
        // end of file and has to go on waiting.
        while (!release)
            ::usleep(10000);
        if (fd >= 0)
            ::close(fd);
    });
    pane->select(QStringLiteral("slow.zip"));
    pane->controller.openSelectedItems();
    const auto statusText = [&] { return pane->controller.status().text; };
    // EXPECT and not ASSERT, because the test must reach the release and the join below:
    // destroying a thread that was not joined ends the whole program.
    EXPECT_TRUE(
        waitUntil([&] { return statusText() == QStringLiteral("Opening “slow.zip”… · Esc to cancel"); }));
    pane->controller.dismissQuickLookOrFilter();
    // Checked without a wait: the message must go at once, while the opening job is still blocked
    // on the pipe.
    EXPECT_FALSE(statusText().startsWith(QStringLiteral("Opening"))) << statusText().toStdString();
    // Must come before the join, since the writer loops until it sees the flag.
    release = true;
    writer.join();
    // The opening job (on the pool) ends with the pipe's end; its answer has landed once the pool settled.
    ASSERT_TRUE(settleJobs());
    EXPECT_FALSE(showsArchive(*pane));
    EXPECT_EQ(pane->controller.currentPath(), folder.filePath(QStringLiteral("shown")));
    EXPECT_FALSE(statusText().contains(QStringLiteral("slow.zip"))) << "the cancelled opening shows no error";
}

TEST_F(PaneArchiveTest, CompressAsMakesTheArchiveOfTheSelectionAndSelectsIt)
{
    for (const auto* name : {"a.txt", "b.txt", "c.txt"})
        folder.write(QStringLiteral("shown/") + QLatin1String(name), name);
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(3));
    pane->controller.selectRows({0, 1, 2});
    ASSERT_TRUE(pane->bridge->validateAction(ArchiveCommands::compressAs));

    // Differs from the valid "tarZstd" only in the case of its first letter, so format names are
    // matched exactly. The next line sends a number where a name is expected.
    send(*pane, ArchiveCommands::compressAs, QStringLiteral("TarZstd"));
    send(*pane, ArchiveCommands::compressAs, 3);
    EXPECT_FALSE(pane->controller.status().text.startsWith(QStringLiteral("Compressing")));
    EXPECT_EQ(entriesOf(QStringLiteral("shown")), (QStringList{"a.txt", "b.txt", "c.txt"}))
        << "a represented object that names no format does nothing";

    // Gives the name only when exactly one item is selected. While the three sources are still
    // selected it is empty, so the waits below end only when the new archive alone is selected.
    const auto selected = [&] {
        const auto items = pane->controller.selectedItems();
        return items.size() == 1 ? items.first().name : QString();
    };
    send(*pane, ArchiveCommands::compressAs, QStringLiteral("tarZstd"));
    EXPECT_EQ(pane->controller.status().text, QStringLiteral("Compressing 3 items… · Esc to cancel"));
    ASSERT_TRUE(waitUntil([&] { return selected() == u"Archive.tar.zst"; }));
    QProcess list;
    // Lists the members through bsdtar itself, to show that the file is a readable archive and
    // that the names carry no folder in front.
    list.start(QStringLiteral("bsdtar"),
               {QStringLiteral("-tf"), folder.filePath(QStringLiteral("shown/Archive.tar.zst"))});
    ASSERT_TRUE(list.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"a.txt", "b.txt", "c.txt"}));

    // The first archive is a row of its own by now, so these three rows need not be the same files
    // as before. Only the number of items matters here: several items give "Archive" again, and as
    // that name is taken the new one becomes "Archive 2".
    pane->controller.selectRows({0, 1, 2});
    send(*pane, ArchiveCommands::compressAs, QStringLiteral("tarZstd"));
    ASSERT_TRUE(waitUntil([&] { return selected() == u"Archive 2.tar.zst"; }));

    pane->select(QStringLiteral("a.txt"));
    // A single item lends the archive its whole name, extension included: "a.txt" becomes
    // "a.txt.zip". The plain command needs no represented object and makes a ZIP.
    send(*pane, ArchiveCommands::compress);
    EXPECT_EQ(pane->controller.status().text, QStringLiteral("Compressing “a.txt”… · Esc to cancel"));
    ASSERT_TRUE(waitUntil([&] { return selected() == u"a.txt.zip"; }));
    EXPECT_FALSE(pane->controller.status().text.startsWith(QStringLiteral("Compressing")));
}

TEST_F(PaneArchiveTest, EscapeCancelsACompressionAndLeavesNothing)
{
    // Gigabytes of zeros keep xz busy long enough to be cancelled.
    const QString big = folder.write(QStringLiteral("shown/big.bin"));
    // 8 << 30 is 8,589,934,592 bytes, too many for an int, hence the qint64. Growing an empty file
    // this way leaves a hole, so it takes almost no disk space.
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), qint64(8) << 30), 0);
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select(QStringLiteral("big.bin"));
    send(*pane, ArchiveCommands::compressAs, QStringLiteral("tarXz"));
    EXPECT_TRUE(pane->controller.status().text.startsWith(QStringLiteral("Compressing “big.bin”")));
    // Limits far above the usual second: the tool starts and stops in its own time on a loaded machine or
    // under a sanitizer.
    ASSERT_TRUE(waitUntil([&] { return entriesOf(QStringLiteral("shown")).size() == 2; }, 60000))
        << "the staging folder appears";
    // Cancelled only after the staging folder was seen, so there is something to clean up. The
    // message must go immediately, while the folder may take longer, since the tool has to stop
    // first.
    pane->controller.dismissQuickLookOrFilter();
    EXPECT_FALSE(pane->controller.status().text.startsWith(QStringLiteral("Compressing")));
    EXPECT_TRUE(
        waitUntil([&] { return entriesOf(QStringLiteral("shown")) == QStringList{"big.bin"}; }, 60000))
        << entriesOf(QStringLiteral("shown")).join(u' ').toStdString();
    // The compression's thread ends after its staging folder went, and says so to no one outside: a moment
    // for an error that must not come.
    QTest::qWait(200);
    EXPECT_EQ(prompt(*pane), nullptr);
    for (auto* dialog : pane->window.findChildren<QDialog*>())
        EXPECT_FALSE(dialog->isVisible()) << "a cancelled compression shows no error";
}

TEST_F(PaneArchiveTest, TheCompressingMessageStaysUntilTheCompressionEnds)
{
    // zip reads the holes of a sparse file as the zeros they stand for (bsdtar would skip them): seconds of
    // work.
    const QString big = folder.write(QStringLiteral("shown/big.bin"));
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), qint64(8) << 30), 0);
    folder.write(QStringLiteral("shown/other.txt"), "o");
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(2));
    pane->select(QStringLiteral("big.bin"));
    send(*pane, ArchiveCommands::compress);
    const QString compressing = QStringLiteral("Compressing “big.bin”… · Esc to cancel");
    EXPECT_EQ(pane->controller.status().text, compressing);
    // The staging folder appearing reloads the folder; so do a reload, a new selection and a free-space
    // update (the status line's timer does one every second), each landed before the look.
    ASSERT_TRUE(waitUntil([&] { return entriesOf(QStringLiteral("shown")).size() == 3; }));
    pane->bridge->reloadFolder();
    pane->select(QStringLiteral("other.txt"));
    // Calls the timer's handler directly, so the test need not wait for the timer.
    pane->controller.statusLine().availableSpaceTimerDidFire();
    // Settle first, then run the queued calls: a job that has just ended may have left its answer
    // in the queue, and the status is to be read after that answer arrived.
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_EQ(pane->controller.status().text, compressing);
    pane->controller.dismissQuickLookOrFilter();
    EXPECT_NE(pane->controller.status().text, compressing);
    // Waits until the staging folder is gone, so that the compression does not still work in the
    // test's folder while that is being removed.
    EXPECT_TRUE(waitUntil([&] { return entriesOf(QStringLiteral("shown")).size() == 2; }, 60000));
}

// A ZIP whose directory hides the encryption that its members' headers set gets the password question.
TEST_F(PaneArchiveTest, AZipThatHidesItsEncryptionAsksForItsPassword)
{
    const QString archive = folder.filePath(QStringLiteral("shown/hidden.zip"));
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pa55"), archive,
                                 QStringLiteral("notes.txt")});
    // Finds the entry of the one member in the ZIP's central directory by its signature and clears
    // bit 0, the encryption bit, of the 16-bit flags 8 bytes in; flags of 9 would become 8. The
    // member's own local header keeps the bit. With python3 -c, argv[1] is the archive's path.
    pack(QStringLiteral("python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import struct, sys\nd = bytearray(open(sys.argv[1], 'rb').read())\n"
                         "i = d.find(b'PK\\x01\\x02')\n"
                         "struct.pack_into('<H', d, i + 8, struct.unpack_from('<H', d, i + 8)[0] & ~1)\n"
                         "open(sys.argv[1], 'wb').write(d)\n"),
          archive});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select(QStringLiteral("hidden.zip"));
    send(*pane, ArchiveCommands::extractHere);
    ASSERT_TRUE(waitUntil([&] { return prompt(*pane) != nullptr; }));
    QDialog* dialog = prompt(*pane);
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("pa55"));
    button(dialog, QStringLiteral("Extract"))->click();
    // The job appears only some time after the click, so its arrival is awaited first; an idle
    // queue alone could also mean that nothing was queued yet.
    ASSERT_TRUE(waitUntil([&] { return transfers.queue().jobs().size() == 1; }));
    ASSERT_TRUE(transfers.waitUntilIdle());
    const auto job = transfers.queue().jobs().first();
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished) << job->state.errorText().toStdString();
    QFile notes(folder.filePath(QStringLiteral("shown/notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("notes\n"));
}

TEST_F(PaneArchiveTest, ExtractHereQueuesOneJobForTheSelectedArchives)
{
    const QString zip = folder.filePath(QStringLiteral("shown/t.zip"));
    // Only "docs" goes into this archive, while the next one gets two top-level entries. The
    // expected results below rest on that difference.
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), zip, QStringLiteral("docs")});
    const QString gz = folder.filePath(QStringLiteral("shown/n.tar.gz"));
    pack(QStringLiteral("bsdtar"), {QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"), gz,
                                    QStringLiteral("notes.txt"), QStringLiteral("docs")});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(2));
    pane->controller.selectRows({0, 1});
    ASSERT_TRUE(pane->bridge->validateAction(ArchiveCommands::extractHere));
    send(*pane, ArchiveCommands::extractHere);
    ASSERT_TRUE(waitUntil([&] { return transfers.queue().jobs().size() == 1; }));
    const auto job = transfers.queue().jobs().first();
    EXPECT_EQ(job->subject, QStringLiteral("2 archives"));
    EXPECT_EQ(job->runningVerb, QStringLiteral("Extracting"));
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished) << job->state.errorText().toStdString();
    // Progress is measured in the bytes of the archive files themselves, not in those of the files
    // they unpack to.
    const qint64 total = QFileInfo(zip).size() + QFileInfo(gz).size();
    EXPECT_EQ(job->progress.totalBytes, total);
    EXPECT_EQ(job->progress.completedBytes, total);
    // The reports between (one of two archives and its bytes, after the first) are the job's own
    // (ArchiveExtractionJob.ReportsTheArchivesDoneAndTheBytesOfTheOneInWork): the queue hands the window the
    // newest report only, so one the second archive overtook never reaches it.
    EXPECT_EQ(job->progress.completedItems, 2);
    // An archive with a single top-level entry puts it straight into the folder: t.zip gives
    // "docs". One with several gets a folder named after it: n.tar.gz, holding notes.txt and docs,
    // gives "n".
    EXPECT_EQ(entriesOf(QStringLiteral("shown")), (QStringList{"docs", "n", "n.tar.gz", "t.zip"}));
    EXPECT_EQ(entriesOf(QStringLiteral("shown/n")), (QStringList{"docs", "notes.txt"}));
    EXPECT_TRUE(pane->waitForRows(4)) << "the pane lists what the job made";
}

TEST_F(PaneArchiveTest, PasswordsAreAskedInOrderAndACancelledPromptQueuesNothing)
{
    for (const auto* name : {"s1.zip", "s2.zip"})
        pack(QStringLiteral("zip"),
             {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pa55"),
              folder.filePath(QStringLiteral("shown/") + QLatin1String(name)), QStringLiteral("notes.txt")});
    pack(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                 folder.filePath(QStringLiteral("shown/plain.zip")), QStringLiteral("docs")});
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    auto other = paneAt(folder.filePath(QStringLiteral("other")));
    pane->controller.findOtherPane = [&] { return &other->controller; };
    ASSERT_TRUE(pane->waitForRows(3));
    pane->controller.selectRows({0, 1, 2});

    // Answers the prompt for one named archive: types the password and extracts, or cancels when
    // there is none. It matches the archive's name in the labels, so a prompt that belongs to
    // another archive is not answered by mistake, and calls must follow the order in which the
    // prompts appear.
    const auto answer = [&](const QString& name, const std::optional<QString>& password) {
        // A QPointer, because the dialog may be deleted while events run after the click; the last
        // wait then sees null instead of a dangling pointer.
        QPointer<QDialog> dialog;
        EXPECT_TRUE(waitUntil([&] {
            dialog = prompt(*pane);
            if (!dialog)
                return false;
            QStringList texts;
            for (auto* label : dialog->findChildren<QLabel*>())
                texts.append(label->text());
            return texts.contains(QStringLiteral("“") + name +
                                  QStringLiteral("” is protected with a password.")) &&
                   texts.contains(QStringLiteral("Enter its password to extract it."));
        })) << name.toStdString();
        // The failed EXPECT above does not leave the lambda, so this keeps it from using a null
        // dialog.
        if (!dialog)
            return;
        if (password) {
            dialog->findChild<QLineEdit*>()->setText(*password);
            button(dialog, QStringLiteral("Extract"))->click();
        } else {
            button(dialog, QStringLiteral("Cancel"))->click();
        }
        QApplication::processEvents();
        // Waits for this prompt to close, so that the next call does not look at it again.
        EXPECT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    };

    send(*pane, ArchiveCommands::extractHere);
    answer(QStringLiteral("s1.zip"), QStringLiteral("pa55"));
    answer(QStringLiteral("s2.zip"), std::nullopt);
    // Nothing visible marks the moment when no job will come. The background work and its queued
    // answers are therefore brought to an end first, or the empty queue would prove nothing.
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_TRUE(transfers.queue().jobs().isEmpty()) << "not even the archives planned before";

    ASSERT_TRUE(pane->bridge->validateAction(ArchiveCommands::extractToOtherPane));
    send(*pane, ArchiveCommands::extractToOtherPane);
    answer(QStringLiteral("s1.zip"), QStringLiteral("pa55"));
    // A wrong password is not refused by the prompt and not asked for again: the job is queued all
    // the same and fails when it comes to this archive.
    answer(QStringLiteral("s2.zip"), QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return transfers.queue().jobs().size() == 1; }));
    ASSERT_TRUE(transfers.waitUntilIdle());
    const auto job = transfers.queue().jobs().first();
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::failed);
    EXPECT_TRUE(job->state.errorText().contains(QStringLiteral("Incorrect passphrase")))
        << job->state.errorText().toStdString();
    // The two are plain.zip and s1.zip, which come before s2.zip in the selection.
    EXPECT_EQ(job->progress.completedItems, 2) << "the archives before the failing one stay extracted";
    // "docs" is from plain.zip and "notes.txt" from s1.zip. s2.zip holds a notes.txt as well, but
    // its failed extraction leaves neither a second copy nor a staging folder.
    EXPECT_EQ(entriesOf(QStringLiteral("other")), (QStringList{"docs", "notes.txt"}));
    QFile notes(folder.filePath(QStringLiteral("other/notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("notes\n"));
}

TEST_F(PaneArchiveTest, CancellingTheExtractionJobStopsTheToolAndLeavesNothing)
{
    // A FIFO under an archive's name that no one writes: bsdtar waits for it until cancelled.
    const QString fifo = folder.filePath(QStringLiteral("shown/slow.tar"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    auto pane = paneAt(folder.filePath(QStringLiteral("shown")));
    ASSERT_TRUE(pane->waitForRows(1));
    pane->select(QStringLiteral("slow.tar"));
    send(*pane, ArchiveCommands::extractHere);
    // Waits for a running job and for two entries, the FIFO and the staging folder. Cancelling a
    // job that had not started would test neither the stopping of the tool nor the cleaning up.
    ASSERT_TRUE(waitUntil([&] {
        const auto& jobs = transfers.queue().jobs();
        return !jobs.isEmpty() && jobs.first()->state.kind() == TransferJob::State::Kind::running &&
               entriesOf(QStringLiteral("shown")).size() == 2;
    })) << "the job runs and its staging folder is there";
    // Taken before the cancel, so that the final state can be read from the same job afterwards.
    const auto job = transfers.queue().jobs().first();
    transfers.queue().cancel(job);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::cancelled) << job->state.errorText().toStdString();
    // Checked without a wait: the staging folder has to be gone by the time the queue is idle, and
    // the archive itself must still be there.
    EXPECT_EQ(entriesOf(QStringLiteral("shown")), QStringList{"slow.tar"});
}
