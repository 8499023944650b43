// The s3 command set on a real pane over the versioned S3 stand-in: where Restore Deleted Files… is offered
// and what New Folder does at the bucket list.
#include "BridgedPane.h"
#include "LocalFileSystemProvider.h"
#include "MainMenuItems.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "RestoreDeletedFilesView.h"
#include "S3PaneCommands.h"
#include "S3TestConnection.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = PaneCommands;

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));

class S3PaneTest : public ::testing::Test {
protected:
    void SetUp() override { S3PaneCommands::registerCommands(); }
    void TearDown() override { PaneCommandSets::remove(QStringLiteral("s3.buckets-and-restore")); }

    [[nodiscard]] std::unique_ptr<BridgedPane> paneAt(FileSystemProviderPtr provider, const QString& path)
    {
        auto pane = std::make_unique<BridgedPane>(std::move(provider), path, defaults, viewOptions,
                                                  recentFolders, transfers.queue());
        EXPECT_TRUE(waitUntil([&] { return !pane->controller.isLoading(); }));
        return pane;
    }

    static QStringList folderMenuTitles(BridgedPane& pane)
    {
        pane.bridge->contextMenu().rebuild(nullptr, -1);
        QStringList titles;
        for (auto* action : pane.bridge->contextMenu().menu()->actions())
            titles << action->text();
        return titles;
    }

    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("s3-pane-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
};

} // namespace

// The set gives the File menu its Restore Deleted Files… item.
TEST(S3PaneCommandsRegistration, TheFileMenuGetsRestoreDeletedFiles)
{
    S3PaneCommands::registerCommands();
    QStringList commands;
    for (const auto& item : MainMenuItems::of(MainMenus::fileServer))
        commands.append(item.commandID);
    EXPECT_EQ(commands, QStringList{PaneCommands::restoreDeletedFiles});
}

TEST_F(S3PaneTest, RestoreDeletedFilesIsOfferedInsideBucketsAndOpensTheSheet)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto root = paneAt(provider, QStringLiteral("/"));
    EXPECT_FALSE(root->bridge->validateAction(C::restoreDeletedFiles)) << "the bucket list";
    EXPECT_FALSE(folderMenuTitles(*root).contains("Restore Deleted Files…"));

    auto local = paneAt(LocalFileSystemProvider::create(), settingsFolder.path());
    EXPECT_FALSE(local->bridge->validateAction(C::restoreDeletedFiles));

    auto docs = paneAt(provider, QStringLiteral("/history/docs"));
    EXPECT_TRUE(docs->bridge->validateAction(C::restoreDeletedFiles));
    EXPECT_TRUE(folderMenuTitles(*docs).contains("Restore Deleted Files…"));
    docs->send(C::restoreDeletedFiles);
    EXPECT_TRUE(waitUntil([&] { return docs->window.findChild<RestoreDeletedFilesView*>() != nullptr; }));
}

TEST_F(S3PaneTest, NewFolderAtTheBucketListAsksForABucketName)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto root = paneAt(provider, QStringLiteral("/"));
    ASSERT_TRUE(root->bridge->validateAction(C::newFolder));
    root->send(C::newFolder);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* edit : root->window.findChildren<QLineEdit*>()) {
            if (edit->placeholderText() == QStringLiteral("my-bucket-name"))
                field = edit;
        }
        return field != nullptr;
    }));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Bucket name"));
}
