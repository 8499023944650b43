// The s3 command set on a real pane over the versioned S3 stand-in: where Restore Deleted Files… is offered
// (panes, context menu, File menu) and what New Folder does at the bucket list; a pane listing a folder of
// the stand-in whose listing never ends.
#include "BridgedPane.h"
#include "LocalFileSystemProvider.h"
#include "MainMenuItems.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "RestoreDeletedFilesView.h"
#include "S3Commands.h"
#include "S3PaneCommands.h"
#include "S3TestConnection.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = PaneCommands;

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));

// Each test registers the s3 command set and removes it again, so a pane built in a test body
// finds the commands in place.
class S3PaneTest : public ::testing::Test {
protected:
    void SetUp() override { S3PaneCommands::registerCommands(); }
    // Removal goes by name: the string has to match the name the set is registered under, or
    // SetUp's registration would not be undone.
    void TearDown() override { PaneCommandSets::remove(QStringLiteral("s3.buckets-and-restore")); }

    // Returns once the first listing has ended. A wait that fails is reported but still returns
    // the pane, so the checks after it may then run on a loading pane. The stores and the queue
    // belong to the fixture and outlive the pane, which is a local of the test body.
    [[nodiscard]] std::unique_ptr<BridgedPane> paneAt(FileSystemProviderPtr provider, const QString& path)
    {
        auto pane = std::make_unique<BridgedPane>(std::move(provider), path, defaults, viewOptions,
                                                  recentFolders, transfers.queue());
        EXPECT_TRUE(waitUntil([&] { return !pane->controller.isLoading(); }));
        return pane;
    }

    // Rebuilds the menu for no row (-1), which is the menu of the folder itself. An action without
    // text, such as a separator, adds an empty string, which the contains() checks pass over.
    static QStringList folderMenuTitles(BridgedPane& pane)
    {
        pane.bridge->contextMenu().rebuild(nullptr, -1);
        QStringList titles;
        for (auto* action : pane.bridge->contextMenu().menu()->actions())
            titles << action->text();
        return titles;
    }

    // The order of these members matters: defaults needs the folder's path, and both stores need
    // defaults. They are built from top to bottom and destroyed the other way round.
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

    // The command set is registered for this pane too, so the refusal has to come from the
    // provider.
    auto local = paneAt(LocalFileSystemProvider::create(), settingsFolder.path());
    EXPECT_FALSE(local->bridge->validateAction(S3Commands::restoreDeletedFiles));

    // The first part of the path is the bucket: here the folder docs in the bucket history.
    auto docs = paneAt(provider, QStringLiteral("/history/docs"));
    EXPECT_TRUE(docs->bridge->validateAction(S3Commands::restoreDeletedFiles));
    EXPECT_TRUE(folderMenuTitles(*docs).contains("Restore Deleted Files…"));
    docs->send(S3Commands::restoreDeletedFiles);
    EXPECT_TRUE(waitUntil([&] { return docs->window.findChild<RestoreDeletedFilesView*>() != nullptr; }));

    // The size is asserted, not just expected, because first() below needs an item to be there.
    const auto fileMenuItems = MainMenuItems::of(MainMenus::fileServer);
    ASSERT_EQ(fileMenuItems.size(), 1) << "the File menu's item comes with the registration";
    EXPECT_EQ(fileMenuItems.first().title, "Restore Deleted Files…");
    EXPECT_EQ(fileMenuItems.first().commandID, S3Commands::restoreDeletedFiles);
}

TEST_F(S3PaneTest, NewFolderAtTheBucketListAsksForABucketName)
{
    const auto provider = connectToLoopback(standIn->server().port());
    auto root = paneAt(provider, QStringLiteral("/"));
    // validateCommand may write a title into the item. An empty optional means that it left the
    // command's usual title alone.
    CommandItem item{CommandItem::Kind::menuItem, C::newFolder};
    ASSERT_TRUE(root->bridge->validateCommand(item));
    EXPECT_EQ(item.title.value_or(QString()), "New Bucket…");
    auto bucket = paneAt(provider, QStringLiteral("/history"));
    // A new item, so that the title set for the bucket list cannot carry over into this check.
    CommandItem inBucket{CommandItem::Kind::menuItem, C::newFolder};
    EXPECT_TRUE(bucket->bridge->validateCommand(inBucket));
    EXPECT_FALSE(inBucket.title) << "a bucket's New Folder stays the file commands' own";
    root->send(C::newFolder);
    // The window may hold other line edits, so the field is picked by its placeholder. The
    // assertion ends the test while the pointer is still null, before it is used below.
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

namespace {

// Counts occurrences in the whole log, so a line that holds the needle twice counts as two. The
// log covers earlier requests as well: compare two counts rather than read one. A log that cannot
// be opened counts as 0.
qsizetype standInRequests(const QString& needle)
{
    QFile log(standIn->server().filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(log.readAll()).count(needle);
}

} // namespace

TEST_F(S3PaneTest, AListingThatNeverEndsShowsItsCountAndEveryNavigationEndsItAtOnce)
{
    // The count is expected with English digit grouping, 12,000 and not 12.000, whatever the
    // machine's own locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Bound to the bucket: its top is the provider's root, the folder the pane shows.
    const auto provider = connectToLoopback(standIn->server().port(), QStringLiteral("endless"));
    auto pane = paneAt(provider, QStringLiteral("/endless"));
    const QString elsewhere = settingsFolder.path();
    // landsIn is the folder the pane must show as soon as the call returns. An empty string stands
    // for a place that may still be loading then, so its arrival is not checked.
    const struct {
        const char* what;
        std::function<void()> navigate;
        const char* landsIn;
    } cases[] = {
        {"up (Ctrl+Up)", [&] { pane->send(C::goToEnclosingFolder); }, "/endless"},
        {"Back", [&] { pane->send(C::goBack); }, "/endless"},
        {"a place of the Go menu",
         [&] {
             Command command;
             command.id = C::goToLocation;
             command.representedObject = elsewhere;
             pane->bridge->performCommand(command);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that ends on another provider would leave the next one starting there. This
        // brings the pane back first.
        if (pane->controller.provider() != provider)
            pane->controller.openLocation(provider, QStringLiteral("/endless"));
        ASSERT_TRUE(waitUntil([&] { return !pane->controller.isLoading(); }));
        // Every page brings 1000 new keys: the overlay counts them once the listing has run for a second.
        pane->controller.navigate(QStringLiteral("/endless/growing"), NavigationIntent::visit());
        QString shown;
        // shown keeps the message that ended the wait. The pattern and the growth check below both
        // work on that one snapshot.
        ASSERT_TRUE(waitUntil([&] {
            shown = pane->controller.overlay().message;
            return shown.startsWith(QStringLiteral("Listing… "));
        }));
        // One to three digits without a leading zero, then groups of three: "1,000" and "12,000"
        // match, "0" and "1000" do not.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Listing… [1-9][0-9]{0,2}(,[0-9]{3})* items$"))
                        .match(shown)
                        .hasMatch())
            << shown.toStdString();
        EXPECT_TRUE(waitUntil([&] { return pane->controller.overlay().message != shown; }))
            << "the count grows";
        EXPECT_EQ(pane->controller.progressStatusMessage(), pane->controller.overlay().message);

        ASSERT_TRUE(pane->bridge->validateAction(C::goToEnclosingFolder));
        c.navigate();
        // Checked without waiting: the navigation itself has to drop the running listing, not a
        // later turn of the event loop.
        EXPECT_NE(pane->controller.loadingFolderPath(), QStringLiteral("/endless/growing"));
        if (*c.landsIn) {
            EXPECT_FALSE(pane->controller.isLoading());
            EXPECT_FALSE(pane->controller.overlay().isVisible());
            EXPECT_EQ(pane->controller.currentPath(), QString::fromLatin1(c.landsIn));
        }
        // The listing's requests stop with it.
        const qsizetype sent = standInRequests(QStringLiteral("prefix=growing"));
        // The listing runs on the pool: once it has settled, the listing has ended (an endless one that
        // went on would keep it from settling).
        EXPECT_TRUE(settleJobs()) << "the listing goes on";
        // One more request is allowed, for a page that was already on its way when the count was
        // taken.
        EXPECT_LE(standInRequests(QStringLiteral("prefix=growing")) - sent, 1);
    }
}
