/*
 * Checks that saves to a locally edited copy of a server file reach the server, and that the edits
 * survive when they do not. A test fetches and opens a copy, writes to it as an editing app would,
 * then waits for the editor through its passEnded signal or its status texts before looking at the
 * server. The fixture replaces the sheets with a closure that records each question and answers
 * from a prepared list, so the whole exchange can be compared as plain text. Counters and lists
 * run on through a test, so later expectations include the earlier saves.
 */
#include "RecoveredServerFiles.h"
#include "ServerFileCache.h"
#include "ServerFileEditor.h"
#include "ServerFilesTestSupport.h"

#include "ExtendedAttributes.h"
#include "FileSystemChange.h"
#include "NotificationCenter.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Overwrites the file in place, keeping the same file on disk, unlike a save by renaming. The
// QFile destructor flushes and closes it. A failed ASSERT leaves only this helper, not the calling
// test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class ServerFileEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerFileEditor::Services services;
        // Answers at once, within the call. The number is the index of the chosen button; with no
        // answer prepared it is 0, the first button, and the question is still recorded so that a
        // test can tell it was asked.
        services.ask = [this](QWidget*, const Sheets::Alert& alert, std::function<void(int)> done) {
            questions.append(alert.messageText + " | " + alert.informativeText);
            done(answers.isEmpty() ? 0 : answers.takeFirst());
        };
        editor = std::make_unique<ServerFileEditor>(cache, std::move(services));
        QObject::connect(editor.get(), &ServerFileEditor::passEnded, [this] { ++passes; });
        pane.object = &paneObject;
        pane.showStatus = [this](const QString& text) { statuses.append(text); };
        observer =
            NotificationCenter::shared().observe(QStringLiteral("Pallesk.FileSystemDidChange"), &paneObject,
                                                 [this](const Notification& notification) {
                                                     if (auto change = FileSystemChange::from(notification))
                                                         changes.append(*change);
                                                 });
    }

    // Opens the server file for editing as a pane would.
    QString open(const QString& path, const QByteArray& bytes)
    {
        const FileItem item = putFile(*server, path, bytes);
        const QString copy = cache.fetch(item, server);
        editor->openForEditing(copy, item, server, pane);
        return copy;
    }
    // The count is the total since the set-up, not since the last call, so a test's second save
    // waits for 2.
    bool waitForPasses(int count)
    {
        return waitUntil([&] { return passes >= count; });
    }
    [[nodiscard]] QString displayName() const { return server->displayName(); }

    TemporaryFolder folder;
    ServerFileCache cache{folder.filePath("cache")};
    std::shared_ptr<WebDAVFileSystemProvider> server = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous);
    // Declared after the cache it is built on, so it is destroyed before it.
    std::unique_ptr<ServerFileEditor> editor;
    QObject paneObject;
    ServerFileEditor::Pane pane;
    QStringList statuses;
    QStringList questions;
    QList<int> answers;
    QList<FileSystemChange> changes;
    QMetaObject::Connection observer;
    int passes = 0;
};

TEST_F(ServerFileEditorTest, SavesAreUploadedOnceAlsoWhenAnAppRenamesANewFileOverTheCopy)
{
    const QString copy = open("/docs/a.txt", "original");
    struct stat status {};
    ASSERT_EQ(::stat(copy.toUtf8().constData(), &status), 0);
    // The cache hands out copies as 0444; opening one for editing is what makes it writable.
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "an edited copy is writable";
    EXPECT_TRUE(editor->isEditing(copy));

    writeFile(copy, "edited in place");
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(servedFile(webDAVServer(), "docs/a.txt"), "edited in place");
    EXPECT_EQ(requestCount(webDAVServer(), "PUT", "/docs/a.txt"), 2) << "the set-up's and the save's";
    EXPECT_EQ(statuses, (QStringList{"Uploading \u201Ca.txt\u201D\u2026",
                                     "Saved \u201Ca.txt\u201D to " + displayName()}));
    ASSERT_FALSE(changes.isEmpty());
    // Only the last change is looked at, since the upload in the set-up may have announced changes
    // of its own.
    EXPECT_EQ(changes.last().folderPaths, QSet<QString>{"/docs"});
    EXPECT_TRUE(editor->unsyncedCopies().isEmpty());
    // The mark for changes not yet uploaded has to be gone after a successful save, or the copy
    // would still count as unsynced.
    EXPECT_FALSE(ExtendedAttributes::get(copy, ServerFileEditor::unsyncedAttribute));

    // A save that writes a new file and renames it over the copy.
    writeFile(copy + ".new", "saved by rename");
    // The path now names a different file on disk, so the editor has to follow the path rather
    // than the file it first opened. The new file lies in the same folder because rename does not
    // work across file systems.
    ASSERT_EQ(std::rename((copy + ".new").toUtf8().constData(), copy.toUtf8().constData()), 0);
    ASSERT_TRUE(waitForPasses(2));
    EXPECT_EQ(servedFile(webDAVServer(), "docs/a.txt"), "saved by rename");

    // Touching the copy without changing its date or size uploads nothing.
    ::chmod(copy.toUtf8().constData(), 0600);
    // A change the editor rightly ignores starts no pass and marks nothing: a quiet moment stands in for it.
    QElapsedTimer quiet;
    quiet.start();
    (void)waitUntil([&] { return quiet.elapsed() > 1500; });
    // The set-up and two real saves make 3; the change of permissions adds none.
    EXPECT_EQ(requestCount(webDAVServer(), "PUT", "/docs/a.txt"), 3);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ServerFileEditorTest, AChangedOrDeletedServerCopyAsksBeforeItIsReplaced)
{
    const QString copy = open("/b.txt", "original");
    // Someone else uploads another version.
    const QString theirs = folder.write("theirs.txt", "their longer version");
    // curl goes around the provider, so the editor learns of this version only from the server.
    // With -f an HTTP error gives a nonzero exit code, so 0 proves that the upload succeeded.
    ASSERT_EQ(
        QProcess::execute("curl", {"-sf", "-T", theirs,
                                   QStringLiteral("http://127.0.0.1:%1/b.txt").arg(webDAVServer().port(0))}),
        0);

    answers = {1}; // Don't Upload
    writeFile(copy, "mine");
    ASSERT_TRUE(waitForPasses(1));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(),
              "\u201Cb.txt\u201D changed on " + displayName() +
                  " | Someone changed it on the server after you opened it. Uploading your "
                  "version replaces their changes.");
    EXPECT_EQ(servedFile(webDAVServer(), "b.txt"), "their longer version");
    EXPECT_EQ(readFile(copy), "mine") << "declining keeps the edits";
    // Declining uploads nothing and discards nothing: the copy stays marked as unsynced until a
    // later save gets through.
    EXPECT_EQ(editor->unsyncedCopies(), QStringList{copy});

    // The server still holds the other version, so the next save has to ask again instead of
    // taking the earlier refusal as settled.
    answers = {0}; // Upload Anyway, at the next save
    writeFile(copy, "mine, saved again");
    ASSERT_TRUE(waitForPasses(2));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(servedFile(webDAVServer(), "b.txt"), "mine, saved again");
    // Replacing the server's version settles the conflict, and the copy is no longer listed.
    EXPECT_TRUE(editor->unsyncedCopies().isEmpty());

    // Deleted on the server: the question says so, and uploading puts it back.
    server->deleteItem("/b.txt");
    answers = {0};
    writeFile(copy, "back again");
    ASSERT_TRUE(waitForPasses(3));
    ASSERT_EQ(questions.size(), 3);
    // Compared only up to the explanation; the rest of the text is left open.
    EXPECT_TRUE(questions.last().startsWith("\u201Cb.txt\u201D was deleted from " + displayName() +
                                            " | It was removed from the server after you opened it."));
    EXPECT_EQ(servedFile(webDAVServer(), "b.txt"), "back again");
}

TEST_F(ServerFileEditorTest, AServerThatStopsMidUploadKeepsItsCopyAndTheEditsAreRecovered)
{
    // 48 MiB, so that the upload cannot be over before the server is stopped. The edited bytes
    // have the same length, so only the content tells the two versions apart.
    const QByteArray original(48 << 20, 'o');
    const QString copy = open("/big.bin", original);
    pane.showStatus = [this](const QString& text) {
        statuses.append(text);
        if (text.startsWith("Uploading"))
            webDAVServer().kill();
    };
    // The status closure was replaced after open() had already handed the pane over, so the copy
    // is opened again with the new one.
    editor->openForEditing(copy, server->item("/big.bin"), server, pane);
    const QByteArray edited(48 << 20, 'e');
    writeFile(copy, edited);
    ASSERT_TRUE(waitForPasses(1));

    EXPECT_EQ(statuses.last(), "Couldn\u2019t save \u201Cbig.bin\u201D to " + displayName());
    // The failure arrives through the same closure as the questions, so it is recorded there.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(
        questions.first().startsWith("Couldn\u2019t save \u201Cbig.bin\u201D to " + displayName() + " | "));
    EXPECT_TRUE(questions.first().endsWith(
        "\n\nYour changes are still in the copy you\u2019re editing. Save it again to retry."));
    const auto served = servedFile(webDAVServer(), "big.bin");
    ASSERT_TRUE(served);
    // EXPECT_TRUE on the comparison instead of EXPECT_EQ keeps a failure from printing both 48 MiB
    // buffers.
    EXPECT_TRUE(*served == original) << "the server's copy is whole (" << served->size() << " bytes)";
    EXPECT_EQ(editor->unsyncedCopies(), QStringList{copy});

    // The next launch moves the edited copy aside before it empties the cache.
    const QString recovered = folder.filePath("Recovered Server Files");
    // Must run before removeAll, which would delete the only copy of the edits. The moved file
    // keeps its path relative to the cache's root, so equal names from different folders stay
    // apart.
    const QStringList moved = RecoveredServerFiles::moveAside(cache.rootPath(), recovered);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.first(), recovered + "/" + QDir(cache.rootPath()).relativeFilePath(copy));
    EXPECT_TRUE(readFile(moved.first()) == edited);
    cache.removeAll();
    EXPECT_FALSE(QFile::exists(cache.rootPath()));
    EXPECT_TRUE(QFile::exists(moved.first()));
}

TEST_F(ServerFileEditorTest, ASaveDuringAnUploadMakesExactlyOneMoreWithTheNewerBytes)
{
    const QString copy = open("/during.txt", "original");
    // Limits the extra save to the first "Uploading" text. The second upload reports the same
    // text, and without the flag each upload would trigger another save.
    bool savedAgain = false;
    pane.showStatus = [&](const QString& text) {
        statuses.append(text);
        if (!savedAgain && text.startsWith("Uploading")) {
            savedAgain = true;
            // Written from within the status report, while the first upload is under way. 22 bytes
            // after 10, so the change shows in the size even if the dates are equal.
            writeFile(copy, "the newer save, longer");
        }
    };
    editor->openForEditing(copy, server->item("/during.txt"), server, pane);
    writeFile(copy, "first save");
    // Waits for two "Saved" texts rather than a number of passes, because both uploads may belong
    // to one pass.
    ASSERT_TRUE(
        waitUntil([&] { return statuses.filter("Saved").size() == 2 && !editor->isUploading(copy); }));
    EXPECT_EQ(servedFile(webDAVServer(), "during.txt"), "the newer save, longer");
    // A third upload would start a pass of its own; none starting marks nothing, so a quiet moment passes.
    QElapsedTimer quiet;
    quiet.start();
    (void)waitUntil([&] { return quiet.elapsed() > 1500; });
    EXPECT_EQ(requestCount(webDAVServer(), "PUT", "/during.txt"), 3) << "the set-up's and two uploads";
    EXPECT_EQ(statuses.filter("Uploading").size(), 2);
    // The editor must recognise the version its own first upload left on the server; taking it for
    // someone else's change would raise a question here.
    EXPECT_TRUE(questions.isEmpty());
}
