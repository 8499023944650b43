// The pane's server commands on S3 buckets of s3rver: uploads, downloads, download links and file requests,
// posted through the request page's own fields with curl.
#include "PaneServerActions.h"

#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "PaneCommands.h"
#include "PresentModules.h"
#include "S3TestConnection.h"
#include "SavedServerStore.h"
#include "TemporaryFolder.h"
#include "TestPaneHost.h"
#include "TestServer.h"
#include "TransferJob.h"
#include "TransferQueue.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <array>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace C = PaneCommands;

namespace {

// Registered during static initialisation, like any global. The tests below do not use the bucket
// named here: the fixture makes one of its own for each test.
const TestServerEnvironment* const s3rver =
    addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=seed"}});

// A status of 0 means that no HTTP answer came back.
struct CurlAnswer {
    int status = 0;
    QByteArray body;
};

// curl writes the body, then a line break and the status code. Cutting at the last line break
// keeps the breaks inside the body: "alpha\n200" gives status 200 and body "alpha". With no output
// at all lastLine is -1, the status becomes 0, and the max keeps truncate from getting a negative
// length. The call blocks for up to 60 seconds.
CurlAnswer curl(QStringList arguments)
{
    QProcess process;
    process.start("curl", QStringList{"-sS", "--write-out", "\n%{http_code}"} + arguments);
    process.waitForFinished(60000);
    QByteArray output = process.readAllStandardOutput();
    const qsizetype lastLine = output.lastIndexOf('\n');
    const int status = output.mid(lastLine + 1).toInt();
    output.truncate(std::max<qsizetype>(lastLine, 0));
    return {status, output};
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The name is the last part of the path, so "/b/a.txt" is named "a.txt". Nothing is looked up on a
// server: a path that names a bucket passes as a file unless isDirectory is set.
FileItem fileItem(const QString& path, bool isDirectory = false)
{
    FileItem item;
    item.path = path;
    item.name = path.section(u'/', -1);
    item.isDirectory = isDirectory;
    return item;
}

// The writer is told the size before it gets any bytes, so the single write has to deliver exactly
// that many. finish() comes last, once the whole content is written.
void writeObject(S3FileSystemProvider& provider, const QString& path, const QByteArray& bytes)
{
    auto writer = provider.makeSizedWriter(path, bytes.size());
    writer->write(bytes);
    writer->finish();
}

// An S3 account on s3rver with one bucket of its own holding a folder and two files.
class ServerActionsTest : public ::testing::Test {
protected:
    // The members have their initial values before this body runs, so provider and bucketPath can
    // be used here. The bucket has to be made first, since the folder and both files go into it.
    ServerActionsTest()
    {
        registerPresentModules();
        provider->createFolder(bucketPath);
        provider->createFolder(bucketPath + "/docs");
        writeObject(*provider, bucketPath + "/a.txt", "alpha");
        writeObject(*provider, bucketPath + "/b b.txt", "bravo");
        // The services hold pointers to fixture members, and the callbacks capture the fixture. An
        // action built from them must not outlive the test.
        services.queue = &transfers.queue();
        services.servers = &servers;
        services.tell = [this](QWidget*, const Sheets::Alert& alert) { told.append(alert); };
        // Shows no panel. It records what was asked for and keeps the callback, so a test can
        // change the pane first and then answer through answerPanel: with paths for a choice, with
        // nullopt for a cancel.
        services.choosePaths = [this](QWidget*, const LocalPathPanel& panel,
                                      std::function<void(std::optional<QStringList>)> done) {
            panels.append(panel);
            answerPanel = std::move(done);
        };
    }

    // The pane is put in a window because the upload test looks for its dialog among that window's
    // children.
    std::unique_ptr<TestPaneHost> host(const QString& path)
    {
        auto pane = std::make_unique<TestPaneHost>(provider, path);
        pane->showInWindow();
        return pane;
    }
    // Each job in the queue has to be a transfer, as its request is dereferenced unchecked. Jobs
    // that are done still count: the tests expect one job after the queue has gone idle.
    QList<TransferRequest> queuedRequests() const
    {
        QList<TransferRequest> requests;
        for (const auto& job : transfers.queue().jobs())
            requests.append(*job->transferRequest());
        return requests;
    }

    TemporaryFolder folder;
    Defaults defaults{folder.filePath("settings.json")};
    SavedServerStore servers{defaults};
    std::shared_ptr<S3FileSystemProvider> provider = connectToLoopback(s3rver->server().port());
    // All tests of this file share one server, so each works in a bucket with a name of its own.
    // bucketPath is made from this name and has to be declared after it.
    QString bucket = uniqueBucketName("actions");
    QString bucketPath = "/" + bucket;
    // Mutable because queuedRequests() is const and still has to reach the queue.
    mutable TestTransferQueue transfers;
    PaneServerActions::Services services;
    QList<LocalPathPanel> panels;
    std::function<void(std::optional<QStringList>)> answerPanel;
    QList<Sheets::Alert> told;
};

} // namespace

TEST_F(ServerActionsTest, TheEnablingRulesFollowTheShownFolderTheSelectionAndThePane)
{
    // One row for each situation of a pane. Upload and Request Files need a bucket's folder that
    // can be written to and is not a list of search results. Download To and Copy Web URL need a
    // selection inside a bucket, and Copy Download Link needs a file in it: with just "docs"
    // selected it alone of these three is off.
    struct Case {
        const char* name;
        FileSystemProviderPtr provider;
        QString path;
        QStringList selected;
        bool readOnly = false;
        bool search = false;
        // Upload, Download To, Request Files, Copy Web URL, Copy Download Link.
        std::array<bool, 5> enabled;
    };
    const auto local = std::make_shared<LocalFileSystemProvider>();
    // The file really exists and is selected in the last row, so the commands are off there
    // because of the provider and not for want of a selection.
    const QString localFolder = folder.filePath("local");
    QDir().mkpath(localFolder);
    QFile(localFolder + "/x.txt").open(QIODevice::WriteOnly);
    const QList<Case> cases{
        {"the bucket list", provider, "/", {}, false, false, {false, false, false, false, false}},
        {"a bucket selected at the root",
         provider,
         "/",
         {bucket},
         false,
         false,
         {false, false, false, false, false}},
        {"inside a bucket", provider, bucketPath, {}, false, false, {true, false, true, false, false}},
        {"a file selected", provider, bucketPath, {"a.txt"}, false, false, {true, true, true, true, true}},
        {"only a folder selected",
         provider,
         bucketPath,
         {"docs"},
         false,
         false,
         {true, true, true, true, false}},
        {"a read-only folder",
         provider,
         bucketPath,
         {"a.txt"},
         true,
         false,
         {false, true, false, true, true}},
        {"search results", provider, bucketPath, {"a.txt"}, false, true, {false, true, false, true, true}},
        {"this computer", local, localFolder, {"x.txt"}, false, false, {false, false, false, false, false}},
    };
    // Every row gets a pane of its own, set up completely before the rules are asked, so no state
    // passes from one row to the next.
    for (const auto& testCase : cases) {
        TestPaneHost pane(testCase.provider, testCase.path);
        pane.select(testCase.selected);
        pane.readOnly = testCase.readOnly;
        pane.fileSearch = testCase.search;
        const PaneServerActions actions(pane, services);
        const std::array<bool, 5> enabled{
            actions.isEnabled(C::upload), actions.isEnabled(C::downloadSelection),
            actions.isEnabled(C::requestFiles), actions.isEnabled(C::copyWebURL),
            actions.isEnabled(C::copyDownloadLink)};
        EXPECT_EQ(enabled, testCase.enabled) << testCase.name;
        // Open in Browser has no column: it must follow Copy Web URL, the one at index 3.
        EXPECT_EQ(actions.isEnabled(C::openInBrowser), testCase.enabled[3]) << testCase.name;
    }
}

TEST_F(ServerActionsTest, UploadQueuesOneJobOfTheChosenFilesIntoTheFolderShownWhenItWasChosen)
{
    // The pane gets the command by its id through send(), so the set has to be registered first.
    // It is taken out by name at the end of the test.
    PaneServerActions::registerCommandSet(services);
    RecentFolderStore recentFolders{defaults};
    FolderViewOptionsStore viewOptions{defaults};
    BridgedPane pane(provider, bucketPath, defaults, viewOptions, recentFolders, transfers.queue());
    // Three rows: docs, a.txt and b b.txt, as the fixture made them.
    ASSERT_TRUE(pane.waitForRows(3));
    EXPECT_TRUE(pane.bridge->validateAction(C::upload));
    QStringList chosen;
    // The paths are kept in the order written, and the request below must hold them in that same
    // order.
    for (const QString name : {"one.txt", "two.txt", "three.txt"})
        chosen.append(folder.write(name, name.toUtf8()));

    pane.send(C::upload);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].identifier, "Upload");
    EXPECT_TRUE(panels[0].canChooseFiles && panels[0].canChooseFolders && panels[0].allowsMultipleSelection);
    EXPECT_EQ(panels[0].prompt, "Upload");
    EXPECT_EQ(panels[0].message, "Choose files and folders to upload to \u201C" + bucket + "\u201D.");
    // The pane moves on to docs while the panel is still open. The upload must go to the bucket,
    // the folder that was shown when the command was chosen and that the panel's message names.
    pane.controller.navigate(bucketPath + "/docs", NavigationIntent::visit());
    answerPanel(chosen);

    const auto requests = queuedRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].sourcePaths, chosen);
    EXPECT_EQ(requests[0].sourceProvider->id(), "local");
    EXPECT_EQ(requests[0].destinationFolder, bucketPath);
    EXPECT_EQ(requests[0].destinationProvider, provider);
    // The request shows what was queued. The object on the server can be checked just after the
    // transfer has run.
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(provider->existingItem(bucketPath + "/three.txt"));

    pane.send(C::upload);
    answerPanel(std::nullopt);
    EXPECT_EQ(transfers.queue().jobs().size(), 1) << "a cancelled panel queues nothing";
    PaneCommandSets::remove(PaneServerActions::registrationName);
}

TEST_F(ServerActionsTest, ThePanesContextMenusOfferTheServerCommandsWhereTheirRulesHold)
{
    // A submenu gets ">" after its title, so "Copy Download Link>" also checks that this entry
    // opens a submenu and is not a plain command.
    const auto titles = [](const QList<ContextMenuEntry>& entries) {
        QStringList result;
        for (const auto& entry : entries)
            result << entry.title + (entry.kind == ContextMenuEntry::Kind::submenu ? ">" : "");
        return result;
    };
    PaneServerActions::registerCommandSet(services);
    RecentFolderStore recentFolders{defaults};
    FolderViewOptionsStore viewOptions{defaults};
    BridgedPane pane(provider, bucketPath, defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    // Nothing is selected yet, so these are the entries for the folder's background. After
    // select() the same call gives those for the file.
    const QStringList background = titles(pane.bridge->contextMenu().entries());
    EXPECT_TRUE(background.contains("Upload\u2026"));
    EXPECT_TRUE(background.contains("Request Files\u2026"));
    EXPECT_FALSE(background.contains("Copy Web URL")) << "a bucket itself has no web address";

    pane.select("a.txt");
    const QStringList selection = titles(pane.bridge->contextMenu().entries());
    for (const char* title : {"Download To\u2026", "Copy Web URL", "Copy Download Link>", "Open in Browser"})
        EXPECT_TRUE(selection.contains(title)) << title;
    PaneCommandSets::remove(PaneServerActions::registrationName);
}

TEST_F(ServerActionsTest, TheUploadPanelTakesSeveralFilesAndFoldersAndCancellingItQueuesNothing)
{
    const auto pane = host(bucketPath);
    // Works on a copy of the services without choosePaths, so the action opens its own dialog. The
    // fixture's services keep their recording callback.
    PaneServerActions actions(*pane, [this] {
        auto own = services;
        own.choosePaths = nullptr;
        return own;
    }());
    actions.upload();
    // The dialog's object name is the panel's identifier, "Upload".
    auto* dialog = pane->windowWidget()->findChild<QFileDialog*>("Upload");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Upload");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory) << "folders can be chosen";
    // "listView" is the object name inside Qt's own file dialog. A native dialog has no such
    // child, so this lookup depends on the Qt one being used.
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection) << "so can several files";
    dialog->reject();
    // Gives work that was posted on closing a chance to run, so that a job queued late would be
    // seen by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(transfers.queue().jobs().isEmpty());

    // A file and a folder chosen together are taken as they are.
    const QString chosenFile = folder.write("pick/f.txt", "f");
    QDir().mkpath(folder.filePath("pick/sub"));
    actions.upload();
    dialog = pane->windowWidget()->findChild<QFileDialog*>("Upload");
    ASSERT_TRUE(dialog);
    dialog->setDirectory(folder.filePath("pick"));
    list = dialog->findChild<QListView*>("listView");
    // The dialog's file model fills in the background. Both rows, f.txt and sub, have to be there
    // before they can be selected.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 2; }));
    // The file first: the stock dialog refuses a file as a folder choice.
    for (int row = 1; row >= 0; --row)
        list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept(); // the Upload button
    QCoreApplication::processEvents();
    ASSERT_EQ(transfers.queue().jobs().size(), 1);
    QStringList sources = transfers.queue().jobs().first()->transferRequest()->sourcePaths;
    // The order in which the dialog returns the two paths is not what is tested. Sorted,
    // pick/f.txt comes before pick/sub.
    sources.sort();
    EXPECT_EQ(sources, (QStringList{chosenFile, folder.filePath("pick/sub")}));
}

TEST_F(ServerActionsTest, DownloadToCopiesTheSelectionIntoTheChosenFolder)
{
    // One item is named in the message, several are counted.
    EXPECT_EQ(PaneServerActions::downloadMessage({fileItem("/b/a.txt")}),
              "Choose where to download \u201Ca.txt\u201D.");
    EXPECT_EQ(PaneServerActions::downloadMessage({fileItem("/b/a.txt"), fileItem("/b/c")}),
              "Choose where to download 2 items.");

    const auto pane = host(bucketPath);
    pane->select({"a.txt", "docs"});
    PaneServerActions actions(*pane, services);
    const QString destination = folder.filePath("downloads");
    QDir().mkpath(destination);
    actions.downloadSelection();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].identifier, "DownloadTo");
    EXPECT_TRUE(!panels[0].canChooseFiles && panels[0].canChooseFolders && panels[0].canCreateFolders);
    EXPECT_EQ(panels[0].prompt, "Download");
    // The selection changes while the panel is open. The request must still hold a.txt and docs,
    // which were selected when the command ran.
    pane->select({"b b.txt"});
    answerPanel(QStringList{destination});

    const auto requests = queuedRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].sourcePaths, (QStringList{bucketPath + "/a.txt", bucketPath + "/docs"}));
    EXPECT_EQ(requests[0].destinationProvider->id(), "local");
    ASSERT_TRUE(transfers.waitUntilIdle());
    QFile copy(destination + "/a.txt");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "alpha");
    // docs is empty on the server, and its folder must be made here all the same.
    EXPECT_TRUE(QFileInfo(destination + "/docs").isDir());

    actions.downloadSelection();
    answerPanel(std::nullopt);
    EXPECT_EQ(transfers.queue().jobs().size(), 1) << "a cancelled panel queues nothing";
}

TEST_F(ServerActionsTest, CopyDownloadLinkCopiesOneLinkPerSelectedFileThatCurlFetches)
{
    const auto pane = host(bucketPath);
    pane->select({"a.txt", "b b.txt", "docs"});
    PaneServerActions actions(*pane, services);
    // The links arrive some time after the call. A known text in the clipboard shows when they
    // have replaced it, and further down that nothing has.
    QGuiApplication::clipboard()->setText("before");
    actions.copyDownloadLink(3600);
    ASSERT_TRUE(waitUntil([] { return clipboardText() != "before"; }));
    // One link per line, in the order of the selection: a.txt, then b b.txt. docs is selected too
    // and adds no line.
    const QStringList links = clipboardText().split(u'\n');
    ASSERT_EQ(links.size(), 2) << "folders get no link";
    EXPECT_TRUE(links[0].contains("/a.txt?")) << links[0].toStdString();
    EXPECT_EQ(curl({links[0]}).body, "alpha");
    EXPECT_EQ(curl({links[1]}).body, "bravo");
    EXPECT_TRUE(told.isEmpty()) << "keys that do not expire sign links for the full hour";

    // A link that cannot be made (a bucket has none) shows its error and copies nothing.
    pane->setItems({fileItem(bucketPath + "/a.txt"), fileItem(bucketPath)});
    pane->selectRows({0, 1});
    QGuiApplication::clipboard()->setText("before");
    actions.copyDownloadLink(3600);
    ASSERT_TRUE(waitUntil([&] { return !pane->errors.isEmpty(); }));
    // Lets pending events run after the error, so that a late copy would still be caught by the
    // next line.
    QCoreApplication::processEvents();
    EXPECT_EQ(clipboardText(), "before");
}

TEST_F(ServerActionsTest, AnS3PaneWithoutAWebAddressCopiesTheObjectsPlainAddresses)
{
    const auto pane = host(bucketPath);
    pane->select({"b b.txt"});
    // The fixture's store has no saved server, so there is no web address to use. The object's own
    // address is copied instead, with the bucket in its path and the space as %20.
    PaneServerActions actions(*pane, services);
    QGuiApplication::clipboard()->setText("before");
    actions.copyWebURL();
    ASSERT_TRUE(waitUntil([] { return clipboardText() != "before"; }));
    EXPECT_TRUE(clipboardText().endsWith("/" + bucket + "/b%20b.txt")) << clipboardText().toStdString();
}

TEST_F(ServerActionsTest, RequestFilesMakesAFreshFolderEachTimeWithAPageThatTakesUploads)
{
    const auto pane = host(bucketPath);
    QList<QString> questions;
    // Answers the question at once with 0, which goes ahead with the request. The accessory widget
    // is owned here and freed when the lambda returns, after done(), so it is still alive while
    // the answer is handled.
    services.askWithAccessory = [&](QWidget*, const Sheets::Alert& alert, QWidget* accessory,
                                    std::function<void(int)> done) {
        questions.append(alert.messageText);
        std::unique_ptr<QWidget> view(accessory);
        done(0);
    };
    // Has to exist before the first request, so that it sees the changes both rounds announce.
    const ChangeRecorder changes;
    PaneServerActions actions(*pane, services);
    QStringList links;
    // told is emptied in each round, or the alert of the first would end the wait of the second at
    // once. The wait also ends on an error, which is then shown instead of a plain timeout.
    for (int round = 0; round < 2; ++round) {
        told.clear();
        actions.requestFiles();
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty() || !pane->errors.isEmpty(); }));
        ASSERT_TRUE(pane->errors.isEmpty()) << errorDescription(pane->errors.first()).toStdString();
        links.append(clipboardText());
    }
    EXPECT_EQ(questions.first(), "Request Files in \u201C" + bucket + "\u201D");
    // The first round took "Requested Files", so the second gets the name with a 2, and that is
    // the folder left to be selected.
    EXPECT_EQ(pane->pathsToSelect, (QSet<QString>{bucketPath + "/Requested Files 2"}));
    EXPECT_EQ(told.first().messageText, "The upload link is copied");
    EXPECT_TRUE(told.first().informativeText.startsWith(
        "Anyone with it can upload files to \u201CRequested Files 2\u201D until "));
    EXPECT_TRUE(provider->existingItem(bucketPath + "/Requested Files"));
    ASSERT_FALSE(changes.changes.isEmpty());
    EXPECT_EQ(changes.changes.last().providerID, provider->id());
    // The change names the bucket, the folder whose listing gained an entry, and not the new
    // folder.
    EXPECT_EQ(changes.changes.last().folderPaths, QSet<QString>{bucketPath});
    EXPECT_NE(links[0], links[1]);

    // The second page posts into the second folder, as the page's own form does.
    const CurlAnswer page = curl({links[1]});
    ASSERT_EQ(page.status, 200);
    // The page carries its settings as JSON in a script element. The lazy group stops at the first
    // closing tag, and the dot has to match line breaks since the JSON may span lines.
    static const QRegularExpression element(
        R"(<script type="application/json" id="configuration">(.*?)</script>)",
        QRegularExpression::DotMatchesEverythingOption);
    const QJsonObject configuration =
        QJsonDocument::fromJson(element.match(QString::fromUtf8(page.body)).captured(1).toUtf8()).object();
    const QString prefix = configuration["keyPrefix"].toString();
    EXPECT_EQ(prefix, "Requested Files 2/");
    QStringList arguments{"-X", "POST", configuration["actionURL"].toString()};
    // Each field is a pair of name and value. --form-string sends the value as it is, where -F
    // would read a leading @ or < as a file to load.
    for (const QJsonValue& field : configuration["fields"].toArray())
        arguments << "--form-string" << field[0].toString() + "=" + field[1].toString();
    // The key is the prefix and the file name: "Requested Files 2/scan.txt". The file part goes
    // last because S3 ignores form fields that come after it.
    arguments << "--form-string"
              << "key=" + prefix + "scan.txt"
              << "--form-string"
              << "Content-Type=text/plain"
              << "-F"
              << "file=@" + folder.write("scan.txt", "scanned");
    const CurlAnswer posted = curl(arguments);
    // Any 2xx status counts as success.
    EXPECT_GE(posted.status, 200) << posted.body.toStdString();
    EXPECT_LT(posted.status, 300) << posted.body.toStdString();
    EXPECT_TRUE(provider->existingItem(bucketPath + "/Requested Files 2/scan.txt"));
    // The second page must not write into the folder of the first.
    EXPECT_FALSE(provider->existingItem(bucketPath + "/Requested Files/scan.txt"));
}

TEST_F(ServerActionsTest, ARequestInAFolderThatCannotBeMadeStopsWithItsErrorAndMakesNoPage)
{
    TestPaneHost host(provider, bucketPath);
    host.showInWindow();
    services.askWithAccessory = [](QWidget*, const Sheets::Alert&, QWidget* accessory,
                                   std::function<void(int)> done) {
        std::unique_ptr<QWidget> view(accessory);
        done(0);
    };
    // The shown bucket goes away before the request.
    for (const QString name : {"a.txt", "b b.txt", "docs"})
        provider->deleteItem(bucketPath + "/" + name);
    provider->deleteBucket(bucket);
    PaneServerActions actions(host, services);
    QGuiApplication::clipboard()->setText("before");
    actions.requestFiles();
    // The error is the one sign that the request is over. After it there must be no alert, no link
    // in the clipboard and no folder to select.
    ASSERT_TRUE(waitUntil([&] { return !host.errors.isEmpty(); }));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_FALSE(host.pathsToSelect);
}
