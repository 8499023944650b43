// The Restore Deleted Files sheet and its pane command against the versioned S3 stand-in, through the real
// S3 provider.
#include "CommandsTestSupport.h"
#include "FileSystemChange.h"
#include "NotificationCenter.h"
#include "PaneCommands.h"
#include "RestoreDeletedFilesModel.h"
#include "RestoreDeletedFilesView.h"
#include "S3Commands.h"
#include "S3PaneCommands.h"
#include "S3TestConnection.h"
#include "TestPaneHost.h"
#include "TestServer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Kind = RestoreDeletedFilesModel::Phase::Kind;

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));

struct Sheet {
    explicit Sheet(std::shared_ptr<S3FileSystemProvider> provider, const QString& folder)
    {
        model = new RestoreDeletedFilesModel(QStringLiteral("docs"), provider, folder,
                                             [this](const QStringList& paths) { restored = paths; });
        view = std::make_unique<RestoreDeletedFilesView>(model, [this] { ++closes; });
        model->setParent(view.get());
        view->show();
    }

    bool waitForPhase(Kind kind) const
    {
        return waitUntil([&] { return model->phase().kind == kind; });
    }

    RestoreDeletedFilesModel* model = nullptr;
    std::unique_ptr<RestoreDeletedFilesView> view;
    std::optional<QStringList> restored;
    int closes = 0;
};

QStringList column(QTreeWidget* table, int index)
{
    QStringList texts;
    for (int row = 0; row < table->topLevelItemCount(); ++row)
        texts.append(table->topLevelItem(row)->text(index));
    return texts;
}

} // namespace

TEST(RestoreDeletedFiles, ItemsAreListedNewestFirstAndTheBarCountsTheSelection)
{
    Sheet sheet(connectToLoopback(standIn->server().port()), QStringLiteral("/history/docs"));
    EXPECT_TRUE(sheet.view->loadingPage()->isVisible());
    sheet.model->load();
    ASSERT_TRUE(sheet.waitForPhase(Kind::choosing));

    auto* table = sheet.view->table();
    EXPECT_EQ(column(table, 0), (QStringList{"gone.txt", "old"})) << "a folder has no date and comes last";
    EXPECT_EQ(column(table, 1).last(), QStringLiteral("—"));
    EXPECT_EQ(column(table, 2).last(), QStringLiteral("—"));
    EXPECT_EQ(sheet.view->summaryLabel()->text(), QStringLiteral("2 deleted items"));
    EXPECT_FALSE(sheet.view->restoreButton()->isEnabled());

    table->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(sheet.view->summaryLabel()->text(), QStringLiteral("1 selected"));
    EXPECT_TRUE(sheet.view->restoreButton()->isEnabled());
    table->selectAll();
    EXPECT_EQ(sheet.view->summaryLabel()->text(), QStringLiteral("2 selected"));

    QTest::keyClick(sheet.view.get(), Qt::Key_Escape);
    EXPECT_EQ(sheet.closes, 1);
}

TEST(RestoreDeletedFiles, SortingPutsNewerDeletionsFirstAndKeepsTiesInOrder)
{
    const auto at = [](int day) { return QDateTime(QDate(2024, 5, day), QTime(12, 0), QTimeZone::utc()); };
    const QList<S3DeletedItem> items{{"/b/1", "1", false, at(1), 1},
                                     {"/b/2", "2", true, {}, {}},
                                     {"/b/3", "3", false, at(3), 1},
                                     {"/b/4", "4", false, at(1), 1},
                                     {"/b/5", "5", true, {}, {}}};
    QStringList names;
    for (const auto& item : RestoreDeletedFilesModel::sortedNewestFirst(items))
        names.append(item.name);
    EXPECT_EQ(names, (QStringList{"3", "1", "4", "2", "5"}));
}

TEST(RestoreDeletedFiles, EmptyFoldersTellAVersionedBucketFromOneWithoutVersions)
{
    const auto provider = connectToLoopback(standIn->server().port());
    const struct {
        const char* folder;
        Kind kind;
        const char* title;
    } cases[] = {
        {"/history/nothing-here", Kind::nothingDeleted, "Nothing deleted here can be restored."},
        {"/objects", Kind::noVersions, "This bucket doesn’t keep versions."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Sheet sheet(provider, QString::fromUtf8(c.folder));
        sheet.model->load();
        ASSERT_TRUE(sheet.waitForPhase(c.kind)) << int(sheet.model->phase().kind);
        EXPECT_EQ(sheet.view->statusTitleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(sheet.view->doneButton()->isVisible());
        EXPECT_FALSE(sheet.view->cancelButton()->isVisible());
        QTest::keyClick(sheet.view.get(), Qt::Key_Return);
        EXPECT_EQ(sheet.closes, 1) << "Return presses Done";
    }
}

TEST(RestoreDeletedFiles, AListingFailureEndsInTheFailedPhase)
{
    auto server = TestServer::start(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));
    const auto provider = connectToLoopback(server->port());
    server->stop();
    Sheet sheet(provider, QStringLiteral("/history/docs"));
    sheet.model->load();
    ASSERT_TRUE(sheet.waitForPhase(Kind::failed));
    EXPECT_EQ(sheet.model->phase().title, QStringLiteral("Pallesk couldn’t list the deleted files."));
    EXPECT_FALSE(sheet.model->phase().message.isEmpty());
    EXPECT_EQ(sheet.view->statusMessageLabel()->text(), sheet.model->phase().message);
}

TEST(RestoreDeletedFiles, ARestoreThatFailsPartWayEndsInTheFailedPhaseAndTellsThePaneNothing)
{
    auto server = TestServer::start(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"),
                                    {.environment = {"PALLESK_STANDIN_EXIT_AT_SLICE=2"}});
    Sheet sheet(connectToLoopback(server->port()), QStringLiteral("/history/docs"));
    sheet.model->load();
    ASSERT_TRUE(sheet.waitForPhase(Kind::choosing));
    sheet.view->table()->selectAll();
    sheet.view->restoreButton()->click();
    ASSERT_TRUE(sheet.waitForPhase(Kind::failed));
    EXPECT_EQ(sheet.model->phase().title, QStringLiteral("The files couldn’t be restored."));
    EXPECT_FALSE(sheet.restored);
    sheet.view->doneButton()->click();
    EXPECT_EQ(sheet.closes, 1);
}

TEST(RestoreDeletedFiles, ThePaneCommandRestoresTheChosenItemsAndSelectsThem)
{
    const auto provider = connectToLoopback(standIn->server().port());
    TestPaneHost pane(provider, QStringLiteral("/history/docs"));
    pane.showInWindow();
    S3PaneCommands commands(pane);
    std::optional<FileSystemChange> posted;
    QObject observer;
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, &observer,
                                         [&](const Notification& n) { posted = FileSystemChange::from(n); });

    ASSERT_TRUE(commands.handles(S3Commands::restoreDeletedFiles));
    commands.perform(Command{S3Commands::restoreDeletedFiles});
    RestoreDeletedFilesView* view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        view = pane.windowWidget()->findChild<RestoreDeletedFilesView*>();
        return view && view->table()->topLevelItemCount() == 2;
    }));
    view->table()->selectAll();
    view->restoreButton()->click();
    EXPECT_FALSE(view->table()->isEnabled());
    EXPECT_TRUE(view->restoringIndicator()->isVisible());
    EXPECT_FALSE(view->restoreButton()->isVisible());

    QPointer<RestoreDeletedFilesView> sheet(view);
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); })) << "the sheet closes";
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->folderPaths, QSet<QString>{"/history/docs"});
    EXPECT_EQ(pane.pathsToSelect, (QSet<QString>{"/history/docs/gone.txt", "/history/docs/old"}));
    EXPECT_TRUE(provider->existingItem("/history/docs/gone.txt"));
}

TEST(RestoreDeletedFiles, TheCommandIsOfferedInsideBucketsOfListedWritableFolders)
{
    const auto provider = connectToLoopback(standIn->server().port());
    const struct {
        const char* name;
        const char* folder;
        bool readOnly;
        bool search;
        bool enabled;
    } cases[] = {
        {"the bucket list", "/", false, false, false},
        {"a bucket", "/history", false, false, true},
        {"a folder in a bucket", "/history/docs", false, false, true},
        {"a read-only folder", "/history/docs", true, false, false},
        {"search results", "/history/docs", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPaneHost pane(provider, QString::fromUtf8(c.folder));
        pane.readOnly = c.readOnly;
        pane.fileSearch = c.search;
        S3PaneCommands commands(pane);
        EXPECT_EQ(commands.isEnabled(S3Commands::restoreDeletedFiles), c.enabled);
    }
}
