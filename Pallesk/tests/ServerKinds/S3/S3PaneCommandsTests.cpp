// The s3 command set on a real pane over the versioned S3 stand-in: where Restore Deleted Files… is offered
// (panes, context menu, File menu) and what New Folder does at the bucket list.
#include "BridgedPane.h"
#include "LocalFileSystemProvider.h"
#include "MainMenuItems.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "RestoreDeletedFilesView.h"
#include "S3Commands.h"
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

TEST_F(S3PaneTest, RestoreDeletedFilesIsOfferedInsideBucketsAndOpensTheSheet)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto root = paneAt(provider, QStringLiteral("/"));
    EXPECT_FALSE(root->bridge->validateAction(S3Commands::restoreDeletedFiles)) << "the bucket list";
    EXPECT_FALSE(folderMenuTitles(*root).contains("Restore Deleted Files…"));

    auto local = paneAt(LocalFileSystemProvider::create(), settingsFolder.path());
    EXPECT_FALSE(local->bridge->validateAction(S3Commands::restoreDeletedFiles));

    auto docs = paneAt(provider, QStringLiteral("/history/docs"));
    EXPECT_TRUE(docs->bridge->validateAction(S3Commands::restoreDeletedFiles));
    EXPECT_TRUE(folderMenuTitles(*docs).contains("Restore Deleted Files…"));
    docs->send(S3Commands::restoreDeletedFiles);
    EXPECT_TRUE(waitUntil([&] { return docs->window.findChild<RestoreDeletedFilesView*>() != nullptr; }));

    const auto fileMenuItems = MainMenuItems::of(MainMenus::fileServer);
    ASSERT_EQ(fileMenuItems.size(), 1) << "the File menu's item comes with the registration";
    EXPECT_EQ(fileMenuItems.first().title, "Restore Deleted Files…");
    EXPECT_EQ(fileMenuItems.first().commandID, S3Commands::restoreDeletedFiles);
}

TEST_F(S3PaneTest, NewFolderAtTheBucketListAsksForABucketName)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto root = paneAt(provider, QStringLiteral("/"));
    CommandItem item{CommandItem::Kind::menuItem, C::newFolder};
    ASSERT_TRUE(root->bridge->validateCommand(item));
    EXPECT_EQ(item.title.value_or(QString()), "New Bucket…");
    auto bucket = paneAt(provider, QStringLiteral("/history"));
    CommandItem inBucket{CommandItem::Kind::menuItem, C::newFolder};
    EXPECT_TRUE(bucket->bridge->validateCommand(inBucket));
    EXPECT_FALSE(inBucket.title) << "a bucket's New Folder stays the file commands' own";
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
