/*
 * Opens server files from a complete pane connected to a WebDAV test server and follows them
 * through the cache, the editor and back to the server. The pane downloads a file into the cache,
 * the editor takes charge of the copy, and a recording callback receives its path instead of an
 * application; saving the copy then leads to an upload. Status texts, errors and questions are
 * collected in lists that the tests compare. Transfers finish on their own time, so the tests wait
 * for a visible effect before they check anything that depends on it.
 */
#include "PaneServerFiles.h"
#include "ServerFileCache.h"
#include "ServerFileEditor.h"
#include "ServerFilesTestSupport.h"

#include "BridgedPane.h"
#include "Error.h"
#include "PaneCommands.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace Pallesk;
using namespace Pallesk::Testing;

// Holds everything a pane needs, built anew for each test, so one test's cache and settings don't
// reach the next.
class PaneServerFilesTest : public ::testing::Test {
protected:
    PaneServerFilesTest()
    {
        ServerFileEditor::Services editorServices;
        // Answers each question at once and notes its text, so no test blocks on a sheet and a
        // test can check that nothing was asked.
        editorServices.ask = [this](QWidget*, const Sheets::Alert& alert, std::function<void(int)> done) {
            questions.append(alert.messageText);
            done(1);
        };
        editor = std::make_unique<ServerFileEditor>(cache, std::move(editorServices));
        putFile(*server, "/a.txt", "first");
        putFile(*server, "/c.txt", "third");
        // 8 << 20 is 8,388,608 bytes, large enough for a download to be interrupted while it runs.
        putFile(*server, "/big.bin", QByteArray(8 << 20, 'b'));
        PaneCommandBridge::Services services;
        services.serverFiles.cache = &cache;
        services.serverFiles.editor = editor.get();
        // The paths are added under the lock that openedPaths() takes too, so the callback may run
        // on another thread than the test.
        services.serverFiles.open = [this](const QStringList& paths) {
            std::lock_guard lock(mutex);
            opened += paths;
        };
        pane = std::make_unique<BridgedPane>(server, "/", defaults, viewOptions, recentFolders,
                                             transfers.queue(), std::move(services));
        QObject::connect(&pane->controller, &PaneController::statusChanged,
                         [this] { statuses.append(pane->controller.status().text); });
        QObject::connect(&pane->controller, &PaneController::errorPresented,
                         [this](const std::exception_ptr& error) { errors.append(errorDescription(error)); });
        // The files were put on the server before the pane was made, so its first listing holds
        // them. EXPECT is used because GoogleTest's fatal assertions can't be used in a
        // constructor.
        EXPECT_TRUE(waitUntil([this] {
            return !pane->controller.isLoading() && pane->controller.loadedItemNames().contains("big.bin");
        }));
    }
    QStringList openedPaths()
    {
        std::lock_guard lock(mutex);
        return opened;
    }
    // Returns the row as the pane last listed it, which may lag behind the server. An unknown name
    // fails the test without stopping it and gives an empty item.
    FileItem listed(const QString& name)
    {
        for (const auto& item : pane->controller.items()) {
            if (item.name == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }
    QStringList downloadTexts() const { return statuses.filter("Downloading"); }

    // The order of these members matters: cache and defaults lie in this folder, the editor uses
    // the cache, and the pane uses all of them. Destruction runs in reverse, so the pane goes
    // before what it relies on.
    TemporaryFolder folder;
    std::shared_ptr<WebDAVFileSystemProvider> server = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous);
    ServerFileCache cache{folder.filePath("cache")};
    std::unique_ptr<ServerFileEditor> editor;
    Defaults defaults{folder.filePath("settings.json")};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    std::unique_ptr<BridgedPane> pane;
    std::mutex mutex;
    QStringList opened;
    QStringList statuses;
    QStringList errors;
    QStringList questions;
};

TEST(PaneServerFileTexts, ProgressNamesTheFileTheAmountAndEscape)
{
    // Without a size the text gives only the amount so far. Units are decimal: 8,388,608 bytes
    // read as 8.4 MB.
    FileItem item;
    item.name = QStringLiteral("big.bin");
    EXPECT_EQ(PaneServerFiles::progressText(item, 1'500'000),
              "Downloading \u201Cbig.bin\u201D\u2026 1.5 MB \u00B7 Esc to cancel");
    item.sizeInBytes = 8'388'608;
    EXPECT_EQ(PaneServerFiles::progressText(item, 0),
              "Downloading \u201Cbig.bin\u201D\u2026 Zero KB of 8.4 MB \u00B7 Esc to cancel");
}

TEST_F(PaneServerFilesTest, TheOpenCommandFetchesEditsAndOpensAndAFreshCopyOpensAtOnce)
{
    pane->select("a.txt");
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return openedPaths().size() == 1; }));
    // The path follows from the item and its server, so the test can work out where the copy must
    // be.
    const QString copy = cache.localPath(listed("a.txt"), *server);
    EXPECT_EQ(openedPaths(), QStringList{copy});
    EXPECT_TRUE(editor->isEditing(copy)) << "saves of the opened copy are uploaded";
    ASSERT_FALSE(downloadTexts().isEmpty());
    EXPECT_EQ(downloadTexts().first(),
              "Downloading \u201Ca.txt\u201D\u2026 Zero KB of 5 bytes \u00B7 Esc to cancel");
    EXPECT_FALSE(pane->bridge->serverFiles().isRunning());
    EXPECT_FALSE(pane->controller.status().text.startsWith("Downloading")) << "the status line is restored";

    // Forgets the texts of the first opening, so any "Downloading" found later belongs to the
    // second.
    statuses.clear();
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return openedPaths().size() == 2; }));
    EXPECT_TRUE(downloadTexts().isEmpty()) << "a fresh copy needs no download";
    // The server's own count confirms it: a second download would show here even if it had set no
    // status.
    EXPECT_EQ(requestCount(webDAVServer(), "GET", "/a.txt"), 1);
}

// Saving the opened copy shows the upload and its outcome in the status line; the reload of the folder that
// the upload brings keeps the outcome, and the user's next selection replaces it.
TEST_F(PaneServerFilesTest, ASavedCopyShowsItsUploadAndOutcomeUntilThePaneChangesForTheUser)
{
    pane->select("a.txt");
    pane->controller.openSelectedItems();
    ASSERT_TRUE(waitUntil([&] { return openedPaths().size() == 1; }));
    const QString copy = openedPaths().first();
    // Opening a read-only file for writing would fail, so the save waits until the copy can be
    // written.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(copy).isWritable(); }));
    // Something new on the server, so that the reload after the upload shows when it has happened.
    putFile(*server, "/new.txt", "new");
    statuses.clear();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("edited");
    file.close();

    const QString saved = "Saved \u201Ca.txt\u201D to " + server->displayName();
    ASSERT_TRUE(waitUntil([&] { return pane->controller.loadedItemNames().contains("new.txt"); }));
    EXPECT_TRUE(statuses.contains("Uploading \u201Ca.txt\u201D\u2026")) << statuses.join(" | ").toStdString();
    // indexOf gives -1 for a text that isn't in the list, so this also fails if the saved text
    // never appeared.
    EXPECT_LT(statuses.indexOf("Uploading \u201Ca.txt\u201D\u2026"), statuses.indexOf(saved));
    EXPECT_EQ(pane->controller.status().text, saved) << "kept by the reload the upload caused";

    pane->select("c.txt");
    EXPECT_TRUE(pane->controller.status().text.startsWith("1 of "))
        << pane->controller.status().text.toStdString();
}

// Server panes are not watched, so the listing may be older than the file: the opening takes the file as the
// server holds it now (not a copy held to the old size, which would fail on every try), the pane lists the
// folder anew, and a save of the copy goes up without the question about a server copy that changed.
TEST_F(PaneServerFilesTest, AFileThatChangedSinceTheListingOpensAsItIsNowAndItsRowFollows)
{
    // Taken before the file changes, so the item still has the old size of 5 bytes while the
    // server holds 3.
    const FileItem stale = listed("c.txt");
    putFile(*server, "/c.txt", "3rd");
    pane->bridge->serverFiles().openServerFiles({stale});
    // Waiting for an error as well ends the wait at once on failure, and the next line can then
    // show its text.
    ASSERT_TRUE(waitUntil([&] { return !openedPaths().isEmpty() || !errors.isEmpty(); }));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    QFile file(openedPaths().first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "3rd");
    file.close();
    ASSERT_TRUE(waitUntil([&] {
        // Kept in a variable so that begin() and end() refer to the same list.
        const auto items = pane->controller.items();
        return std::any_of(items.begin(), items.end(), [](const FileItem& item) {
            return item.name == "c.txt" && item.sizeInBytes == 3;
        });
    })) << "the row shows the new size";

    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file.fileName()).isWritable(); }));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("edited");
    file.close();
    const QString saved = "Saved \u201Cc.txt\u201D to " + server->displayName();
    // A question would be answered automatically and might go unnoticed, so it ends the wait too
    // and is then reported.
    ASSERT_TRUE(waitUntil([&] { return pane->controller.status().text == saved || !questions.isEmpty(); }))
        << statuses.join(" | ").toStdString();
    ASSERT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
    EXPECT_EQ(server->item("/c.txt").sizeInBytes, 6);
}

TEST_F(PaneServerFilesTest, AFailedDownloadShowsItsErrorAndEndsTheList)
{
    // A real row with its path and name changed, so it looks like a listed file but doesn't exist
    // on the server.
    FileItem ghost = listed("a.txt");
    ghost.path = QStringLiteral("/ghost.txt");
    ghost.name = QStringLiteral("ghost.txt");
    // The failing item stands in the middle to show both sides: the file before it still opens,
    // the one after it isn't fetched.
    pane->bridge->serverFiles().openServerFiles({listed("a.txt"), ghost, listed("c.txt")});
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{"\u201Cghost.txt\u201D couldn\u2019t be found."});
    ASSERT_TRUE(waitUntil([&] { return openedPaths().size() == 1; }));
    EXPECT_EQ(openedPaths(), QStringList{cache.localPath(listed("a.txt"), *server)});
    EXPECT_FALSE(cache.cachedPath(listed("c.txt"), *server))
        << "the items after the failure are never fetched";
    EXPECT_FALSE(pane->bridge->serverFiles().isRunning());
}

TEST_F(PaneServerFilesTest, EscapeStopsTheDownloadSilentlyAndANewOpeningReplacesARunningOne)
{
    bool escaped = false;
    // Runs directly within the status change and sends Escape at the first progress text. The flag
    // keeps it from sending again.
    QObject::connect(&pane->controller, &PaneController::statusChanged, [&] {
        if (!escaped && pane->controller.status().text.startsWith("Downloading \u201Cbig.bin\u201D")) {
            escaped = true;
            pane->send(PaneCommands::dismissQuickLookOrFilter);
        }
    });
    pane->bridge->serverFiles().openServerFiles({listed("big.bin")});
    // No wait is needed, because the first progress text appears before openServerFiles returns.
    ASSERT_TRUE(escaped);
    EXPECT_FALSE(pane->bridge->serverFiles().isRunning());
    EXPECT_FALSE(pane->controller.status().text.startsWith("Downloading"));
    // The pane stops at once, but the cache may need a moment longer to wind the download down.
    ASSERT_TRUE(waitUntil([&] { return !cache.isDownloading(listed("big.bin"), *server); }));
    // Keeps events running for another 300 ms, so that late progress, an error or an opening would
    // have time to show up before the checks.
    QElapsedTimer settle;
    settle.start();
    (void)waitUntil([&] { return settle.elapsed() > 300; });
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(openedPaths().isEmpty());
    EXPECT_FALSE(pane->controller.status().text.startsWith("Downloading")) << "late progress is dropped";

    // A second request while one runs: the first ends silently, the second opens.
    escaped = true;
    pane->bridge->serverFiles().openServerFiles({listed("big.bin")});
    pane->bridge->serverFiles().openServerFiles({listed("c.txt")});
    ASSERT_TRUE(
        waitUntil([&] { return !openedPaths().isEmpty() && !pane->bridge->serverFiles().isRunning(); }));
    EXPECT_EQ(openedPaths(), QStringList{cache.localPath(listed("c.txt"), *server)});
    EXPECT_TRUE(errors.isEmpty());
}
