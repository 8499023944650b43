// Every item of a fresh window's menu bar, toolbar and pane context menus (in a local, an SFTP and an S3
// pane) sends a command that some responder or command set answers, or one of the commands that nothing
// performs yet, whose items stay disabled; and each command's title is the same wherever the command
// appears. An item that one pane retitles, checks or enables shows in a local folder what it shows there
// when no other pane ever adjusted it. The SFTP and S3 panes' context menus hold what their tables list.

#include "WindowScene.h"

#include "ApplicationCommands.h"
#include "CommandRouter.h"
#include "MainToolbarController.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "PlatformWords.h"
#include "PresentFeatures.h"
#include "PresentFeaturesScope.h"
#include "PresentModules.h"
#include "ProcessRunner.h"
#include "SavedServerKinds.h"
#include "StandardCommands.h"
#include "TestServer.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"
#ifdef PALLESK_COVERS_S3
#include "S3TestConnection.h"
#endif
#ifdef PALLESK_COVERS_SFTP
#include "SSHTestSupport.h"
#endif
#ifdef PALLESK_COVERS_AUDIOCD
#include "AudioCDFixture.h"
#include "AudioCDInfoStore.h"
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;
using Testing::WindowScene;

namespace {

namespace C = PaneCommands;

#ifdef PALLESK_COVERS_S3
const Testing::TestServerEnvironment* const s3rver =
    Testing::addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=seed"}});
#endif

// One item as a user finds it: where it is, its command and its title.
struct Sighting {
    QString place;
    QString id;
    QString title;
    bool enabled = false;
    bool answered = false;
};

void walkMenu(QMenu* menu, const QString& place, QWidget* start, QList<Sighting>& seen)
{
    Q_EMIT menu->aboutToShow();
    for (auto* action : menu->actions()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        const QString here = place + QStringLiteral(" › ") + action->text();
        if (action->menu()) {
            walkMenu(action->menu(), here, start, seen);
            continue;
        }
        const QString id = CommandRouter::commandID(action);
        if (id.isEmpty())
            continue;
        seen.append({here, id, action->text(), action->isEnabled(),
                     CommandRouter::shared().target(id, start) != nullptr});
    }
}

// The pane's item menu (row selected) and folder menu (nothing selected), each opened as a right-click opens
// it.
void walkContextMenus(PaneViewController& pane, const QString& kind, QList<Sighting>& seen)
{
    auto* bridge = PaneCommandBridge::of(&pane.controller());
    ASSERT_NE(bridge, nullptr);
    auto* view = qobject_cast<QAbstractItemView*>(pane.currentFileView());
    ASSERT_NE(view, nullptr);
    ASSERT_GT(pane.controller().items().size(), 0) << kind.toStdString();
    auto& menu = bridge->contextMenu();
    for (const int row : {0, -1}) {
        menu.rebuild(view, row);
        walkMenu(menu.menu(),
                 kind + (row < 0 ? QStringLiteral(" folder menu") : QStringLiteral(" item menu")), view,
                 seen);
    }
}

void showInRightPane(WindowScene& scene, const FileSystemProviderPtr& provider, const QString& path)
{
    auto& pane = scene.rightPane();
    pane.controller().openLocation(provider, path);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !pane.controller().isLoading() && pane.controller().currentPath() == path &&
                   !pane.controller().items().isEmpty();
        },
        15000))
        << path.toStdString();
}

// The commands that nothing performs yet (cut): nothing answers them, and their items are disabled. A
// feature that is not built brings no items.
const QStringList& commandsOfLaterFeatures()
{
    static const QStringList ids{
        StandardCommands::cut,
    };
    return ids;
}

void walkMainMenuAndToolbar(WindowScene& scene, QWidget* start, const QString& kind, QList<Sighting>& seen)
{
    for (auto* top : scene.window->menuBar()->actions())
        walkMenu(top->menu(), kind + QStringLiteral(": ") + top->text(), start, seen);
    CommandRouter::shared().validateToolBars();
    for (auto* action : scene.window->toolbarController()->toolBar()->actions()) {
        const QString id = CommandRouter::commandID(action);
        if (!id.isEmpty())
            seen.append({kind + QStringLiteral(": Toolbar › ") + action->text(), id, action->text(),
                         action->isEnabled(), CommandRouter::shared().target(id, start) != nullptr});
    }
}

// The title a menu item gives its command: the Edit menu's Copy Path submenu names its commands without
// their verb ("Path" is Copy Path).
QString commandTitle(const Sighting& sighting)
{
    if (sighting.place.contains(QStringLiteral(" › Copy Path › ")) &&
        !sighting.title.startsWith(QStringLiteral("Copy ")))
        return QStringLiteral("Copy ") + sighting.title;
    return sighting.title;
}

// Titles made from the selection or the provider, beside the command's one title.
bool isContextualTitle(const Sighting& sighting)
{
    // Compress and Extract Here name the selected item or count them.
    static const QRegularExpression namedOrCounted(
        QStringLiteral("^(Compress|Extract) (“.*”|\\d+ (Items|Archives))$"));
    if (namedOrCounted.match(sighting.title).hasMatch())
        return true;
    if (sighting.id == C::moveToTrash)
        return sighting.title == QStringLiteral("Delete…"); // a provider without a trash
    if (sighting.id == C::ejectVolume)                      // names the volume or the server
        return sighting.title.startsWith(QStringLiteral("Disconnect from “")) ||
               sighting.title.startsWith(QStringLiteral("Eject “"));
    return false;
}

} // namespace

TEST(CommandCoverageTest, EveryItemOfAFreshWindowIsAnsweredAndTitledOnce)
{
    // The modules, features and command sets a launch registers.
    registerPresentModules();
    registerPresentFeatures();
    SavedServerKinds::registerCommands();
    WindowScene scene;
    QList<Sighting> seen;
    walkMainMenuAndToolbar(scene, scene.leftPane().currentFileView(), QStringLiteral("local"), seen);
    walkContextMenus(scene.leftPane(), QStringLiteral("local"), seen);
    // A pane of each server kind of this build whose test server the walk can reach.
    int panes = 1;

#ifdef PALLESK_COVERS_SFTP
    ++panes;
    auto sftp = Testing::connectAsKeyAccount();
    const QString sftpFolder = Testing::makeServerFolder(*sftp);
    sftp->createFolder(sftpFolder + "/inner");
    showInRightPane(scene, sftp, sftpFolder);
    walkContextMenus(scene.rightPane(), QStringLiteral("SFTP"), seen);
    walkMainMenuAndToolbar(scene, scene.rightPane().currentFileView(), QStringLiteral("SFTP"), seen);
#endif

#ifdef PALLESK_COVERS_S3
    ++panes;
    auto s3 = Testing::connectToLoopback(s3rver->server().port());
    const QString bucket = QStringLiteral("/") + Testing::uniqueBucketName(QStringLiteral("coverage"));
    s3->createFolder(bucket);
    s3->createFolder(bucket + "/docs");
    showInRightPane(scene, s3, bucket);
    walkContextMenus(scene.rightPane(), QStringLiteral("S3"), seen);
    walkMainMenuAndToolbar(scene, scene.rightPane().currentFileView(), QStringLiteral("S3"), seen);
#endif
    ASSERT_GT(seen.size(), 400 * panes / 3);

    QSet<QString> answered;
    for (const auto& sighting : std::as_const(seen)) {
        if (sighting.answered)
            answered.insert(sighting.id);
        else
            EXPECT_FALSE(sighting.enabled) << "nothing answers " << sighting.place.toStdString();
    }
    for (const auto& sighting : std::as_const(seen)) {
        if (commandsOfLaterFeatures().contains(sighting.id))
            EXPECT_FALSE(sighting.answered) << "built now: " << sighting.place.toStdString();
        else
            EXPECT_TRUE(answered.contains(sighting.id))
                << "no responder or set: " << sighting.place.toStdString();
    }

    // One title per command in the main menu and the context menus (toolbar labels are short forms). A
    // command sent with a choice (a sort field, an algorithm, a template) is titled by the choice.
    QHash<QString, QSet<QString>> titlesPerMenu;
    for (const auto& sighting : std::as_const(seen)) {
        if (!sighting.place.contains(QStringLiteral("Toolbar")))
            titlesPerMenu[sighting.place.section(QStringLiteral(" › "), 0, -2) + u'|' + sighting.id].insert(
                sighting.title);
    }
    QSet<QString> withChoices;
    for (auto entry = titlesPerMenu.cbegin(); entry != titlesPerMenu.cend(); ++entry) {
        if (entry.value().size() > 1)
            withChoices.insert(entry.key().section(u'|', 1));
    }
    QHash<QString, QSet<QString>> titles;
    QHash<QString, QStringList> places;
    for (const auto& sighting : std::as_const(seen)) {
        if (sighting.place.contains(QStringLiteral("Toolbar")) || withChoices.contains(sighting.id) ||
            commandsOfLaterFeatures().contains(sighting.id) || isContextualTitle(sighting))
            continue;
        titles[sighting.id].insert(commandTitle(sighting));
        places[sighting.id].append(sighting.place);
    }
    for (auto entry = titles.cbegin(); entry != titles.cend(); ++entry)
        EXPECT_EQ(entry.value().size(), 1)
            << entry.key().toStdString() << ": "
            << QStringList(entry.value().begin(), entry.value().end()).join(u',').toStdString() << " in "
            << places.value(entry.key()).join(u';').toStdString();
}

namespace {

// A pane state in the right pane that adjusts an item of the menu bar or the toolbar, and what the item
// shows while that pane has the focus.
struct AdjustingPane {
    const char* name;
    std::function<void(WindowScene&)> show;
    // The item, found by its titles as built (the toolbar's by its command).
    std::function<QAction*(WindowScene&)> item;
    CommandItem::Kind kind = CommandItem::Kind::menuItem;
    std::function<void(const QAction&)> expectAdjusted;
};

QAction* toolbarItem(WindowScene& scene, const QString& id)
{
    for (auto* action : scene.window->toolbarController()->toolBar()->actions()) {
        if (CommandRouter::commandID(action) == id)
            return action;
    }
    return nullptr;
}

void showAndSelect(WindowScene& scene, const FileSystemProviderPtr& provider, const QString& folder,
                   const QString& selected = {})
{
    showInRightPane(scene, provider, folder);
    if (!selected.isEmpty())
        scene.rightPane().selectItem(selected);
}

void git(const QString& folder, const QList<QByteArray>& arguments)
{
    const auto result =
        ProcessRunner::run(QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("git"))),
                           QList<QByteArray>{"-C", QFile::encodeName(folder), "-c", "user.name=Pallesk", "-c",
                                             "user.email=pallesk@example.com"} +
                               arguments);
    ASSERT_TRUE(result.succeeded()) << result.errorOutputText().toStdString();
}

} // namespace

TEST(CommandCoverageTest, AnItemAdjustedInOnePaneIsAsBuiltInALocalFolder)
{
    registerPresentModules();
    registerPresentFeatures();
    SavedServerKinds::registerCommands();
#ifdef PALLESK_COVERS_AUDIOCD
    // No album lookups leave the machine.
    AudioCDInfoStore::shared().setServices({[] { return false; }, {}, {}});
#endif
    // Terminals that show and hide without a shell.
    const Testing::RunningTerminals terminals;
    WindowScene scene;
    scene.folder.write("other/readme.txt", "shown");
    const FileSystemProviderPtr local = scene.leftPane().controller().provider();
    const auto menuItem = [](QStringList titles) {
        return [titles](WindowScene& scene) { return scene.menuItem(titles); };
    };
    const auto titled = [](QString title) {
        return [title](const QAction& item) {
            EXPECT_EQ(item.text().toStdString(), title.toStdString());
            EXPECT_TRUE(item.isEnabled());
        };
    };
    const auto enabled = [](const QAction& item) { EXPECT_TRUE(item.isEnabled()); };

    QList<AdjustingPane> panes{
        {"hidden files shown (menu)",
         [&](WindowScene& scene) {
             showAndSelect(scene, local, scene.path("other"));
             scene.rightPane().controller().toggleHiddenFiles();
         },
         menuItem({"View", "Show Hidden Files"}), CommandItem::Kind::menuItem,
         [](const QAction& item) { EXPECT_TRUE(item.isChecked()); }},
        {"hidden files shown (toolbar)", [](WindowScene&) {},
         [](WindowScene& scene) { return toolbarItem(scene, C::toggleHiddenFiles); },
         CommandItem::Kind::toolbarItem,
         [](const QAction& item) { EXPECT_EQ(item.toolTip().toStdString(), "Hide Hidden Files"); }},
    };
    const QString showTerminal = QStringLiteral("Show %1").arg(PlatformWords::terminal());
    panes.append({"its terminal shown",
                  [&](WindowScene& scene) {
                      showAndSelect(scene, local, scene.path("other"));
                      CommandRouter::shared().perform(Command{WindowCommands::toggleTerminal},
                                                      scene.rightPane().currentFileView());
                  },
                  menuItem({"View", showTerminal}), CommandItem::Kind::menuItem,
                  titled(QStringLiteral("Hide %1").arg(PlatformWords::terminal()))});
    if (Testing::isFeatureBuilt("ArchiveCommands")) {
        scene.folder.write("other/pack.zip", "PK");
        panes.append({"an archive selected",
                      [&](WindowScene& scene) {
                          showAndSelect(scene, local, scene.path("other"), scene.path("other/pack.zip"));
                      },
                      menuItem({"Commands", "Extract Here"}), CommandItem::Kind::menuItem, enabled});
    }
    if (Testing::isFeatureBuilt("GitCommands")) {
        const QString repository = scene.folder.makeFolder("repository");
        scene.folder.write("repository/notes.txt", "first");
        git(repository, {"init", "-q", "-b", "main"});
        git(repository, {"add", "notes.txt"});
        git(repository, {"commit", "-q", "-m", "First"});
        scene.folder.write("repository/notes.txt", "second");
        panes.append({"a repository with changes",
                      [local, repository](WindowScene& scene) { showAndSelect(scene, local, repository); },
                      menuItem({"Commands", "Git", "Commit…"}), CommandItem::Kind::menuItem, enabled});
    }
#ifdef PALLESK_COVERS_AUDIOCD
    const QString disc = scene.path("Audio CD");
    ASSERT_TRUE(Testing::writeAudioCDFolder(disc, Testing::tableOfContents({750, 1500}),
                                            {"1 Audio Track.aiff", "2 Audio Track.aiff"}));
    panes.append(
        {"a track of an audio CD selected",
         [&](WindowScene& scene) { showAndSelect(scene, local, disc, disc + "/1 Audio Track.aiff"); },
         menuItem({"Commands", "Import CD…"}), CommandItem::Kind::menuItem,
         titled(QStringLiteral("Import Track…"))});
#endif
#ifdef PALLESK_COVERS_SFTP
    auto sftp = Testing::connectAsKeyAccount();
    const QString sftpFolder = Testing::makeServerFolder(*sftp);
    sftp->createFolder(sftpFolder + "/inner");
    panes.append({"a server", [&](WindowScene& scene) { showAndSelect(scene, sftp, sftpFolder); },
                  menuItem({"File", "Eject"}), CommandItem::Kind::menuItem,
                  titled(QStringLiteral("Disconnect from “%1”").arg(sftp->displayName()))});
#endif
#ifdef PALLESK_COVERS_S3
    auto s3 = Testing::connectToLoopback(s3rver->server().port());
    panes.append({"an object store's bucket list",
                  [&](WindowScene& scene) { showAndSelect(scene, s3, s3->rootPath()); },
                  menuItem({"File", "New Folder"}), CommandItem::Kind::menuItem,
                  titled(QStringLiteral("New Bucket…"))});
#endif

    auto& router = CommandRouter::shared();
    for (const auto& pane : std::as_const(panes)) {
        SCOPED_TRACE(pane.name);
        QAction* item = pane.item(scene);
        ASSERT_NE(item, nullptr);
        // A copy of the item as built, which only the local pane ever validates.
        QAction twin(item->icon(), item->text());
        twin.setToolTip(item->toolTip());
        router.bind(&twin, CommandRouter::commandID(item), item->data(), CommandRouter::commandTag(item));

        pane.show(scene);
        auto* there = scene.rightPane().currentFileView();
        // What the pane shows may land after its listing (a CD's tracks, a repository's status).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                router.validateAction(item, pane.kind, there);
                return item->isEnabled();
            },
            15000));
        pane.expectAdjusted(*item);

        auto* here = scene.leftPane().currentFileView();
        router.validateAction(item, pane.kind, here);
        router.validateAction(&twin, pane.kind, here);
        EXPECT_EQ(item->text().toStdString(), twin.text().toStdString());
        EXPECT_EQ(item->isCheckable(), twin.isCheckable());
        EXPECT_EQ(item->isChecked(), twin.isChecked());
        EXPECT_EQ(item->isEnabled(), twin.isEnabled());
        EXPECT_EQ(item->toolTip().toStdString(), twin.toolTip().toStdString());
    }
}

#if defined(PALLESK_COVERS_SFTP) || defined(PALLESK_COVERS_S3)
namespace {

// The titles of the pane's context menu as a right-click on row (negative: beside the rows) opens it: "-"
// for a separator, a submenu's title followed by ">".
QStringList contextMenuTitles(PaneViewController& pane, int row)
{
    auto* bridge = PaneCommandBridge::of(&pane.controller());
    auto* view = qobject_cast<QAbstractItemView*>(pane.currentFileView());
    bridge->contextMenu().rebuild(view, row);
    QStringList shown;
    for (auto* action : bridge->contextMenu().menu()->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->menu() ? ">" : ""));
    return shown;
}

void writeFile(FileSystemProvider& provider, const QString& path)
{
    auto writer = provider.makeWriter(path);
    writer->write("notes");
    writer->finish();
}

} // namespace

// The context menus of server panes on real servers, as the pane's menu tables list them for a plain folder,
// a file and the empty area: no links, archives, Open With, Share or Show in Files, the server's URLs and
// copies, its Upload and Download To, and Delete… where there is no Trash.
TEST(CommandCoverageTest, ServerPanesContextMenusHoldWhatTheirTablesList)
{
    registerPresentModules();
    registerPresentFeatures();
    SavedServerKinds::registerCommands();
    WindowScene scene;
    const QStringList changeCase =
        Testing::isFeatureBuilt("BatchRename") ? QStringList{"Change Case>"} : QStringList{};
    const QStringList renaming = QStringList{"-", "Get Info", "Rename"} + changeCase +
                                 QStringList{"Duplicate", "Copy to Other Pane", "Move to Other Pane"};
    const QStringList folderMenu{"New Folder",      "New File", "New from Template>", "-", "Paste",
                                 "Move Items Here", "Upload…"};
    const QStringList folderMenuEnd{"-", "Duplicate Tab in Other Pane", "Show Hidden Files", "Refresh"};
    const auto rowOf = [](PaneViewController& pane, const QString& name) {
        const auto& items = pane.controller().items();
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).name == name)
                return row;
        }
        return -2;
    };
    const auto check = [&](const char* name, const QString& row, const QStringList& expected) {
        SCOPED_TRACE(name);
        auto& pane = scene.rightPane();
        const int clicked = row.isEmpty() ? -1 : rowOf(pane, row);
        ASSERT_NE(clicked, -2) << row.toStdString();
        EXPECT_EQ(contextMenuTitles(pane, clicked).join(" | ").toStdString(),
                  expected.join(" | ").toStdString());
    };

#ifdef PALLESK_COVERS_SFTP
    auto sftp = Testing::connectAsKeyAccount();
    const QString sftpFolder = Testing::makeServerFolder(*sftp);
    sftp->createFolder(sftpFolder + "/inner");
    writeFile(*sftp, sftpFolder + "/notes.txt");
    showInRightPane(scene, sftp, sftpFolder);
    check("SFTP folder", "inner",
          QStringList{"Open", "Open in New Tab"} + renaming +
              QStringList{"Download To…", "-", "Copy", "Copy Path", "Copy URL", "Open in Terminal", "-",
                          "Delete…"});
    check("SFTP file", "notes.txt",
          QStringList{"Open"} + renaming +
              QStringList{"Download To…", "-", "Copy", "Copy Path", "Copy URL", "Copy Checksum>", "-",
                          "Delete…"});
    check("SFTP empty area", {},
          folderMenu + QStringList{"-", "Get Info", "Copy Path", "Copy URL", "Open in Terminal"} +
              folderMenuEnd);
#endif

#ifdef PALLESK_COVERS_S3
    auto s3 = Testing::connectToLoopback(s3rver->server().port());
    const QString bucketName = Testing::uniqueBucketName(QStringLiteral("menus"));
    const QString bucket = QStringLiteral("/") + bucketName;
    s3->createFolder(bucket);
    s3->createFolder(bucket + "/docs");
    writeFile(*s3, bucket + "/notes.txt");
    showInRightPane(scene, s3, s3->rootPath());
    check("S3 bucket", bucketName,
          QStringList{"Open", "Open in New Tab"} + renaming +
              QStringList{"-", "Copy", "Copy Path", "Copy URL", "-", "Delete…"});
    check("S3 bucket list's empty area", {},
          folderMenu + QStringList{"-", "Get Info", "Copy Path", "Copy URL"} + folderMenuEnd);
    showInRightPane(scene, s3, bucket);
    check("S3 folder", "docs",
          QStringList{"Open", "Open in New Tab"} + renaming +
              QStringList{"Download To…", "-", "Copy", "Copy Path", "Copy URL", "Copy Web URL",
                          "Open in Browser", "-", "Delete…"});
    check("S3 file", "notes.txt",
          QStringList{"Open"} + renaming +
              QStringList{"Download To…", "-", "Copy", "Copy Path", "Copy URL", "Copy Web URL",
                          "Copy Download Link>", "Open in Browser", "Copy Checksum>", "-", "Delete…"});
    check("S3 bucket's empty area", {},
          folderMenu +
              QStringList{"Request Files…", "Restore Deleted Files…", "-", "Get Info", "Copy Path",
                          "Copy URL"} +
              folderMenuEnd);
#endif
}
#endif
