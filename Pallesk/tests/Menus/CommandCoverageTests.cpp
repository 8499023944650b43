// Every item of a fresh window's menu bar, toolbar and pane context menus (in a local, an SFTP and an S3
// pane) sends a command that some responder or command set answers, or one of the commands that nothing
// performs yet, whose items stay disabled; and each command's title is the same wherever the command
// appears.

#include "WindowScene.h"

#include "ApplicationCommands.h"
#include "CommandRouter.h"
#include "MainToolbarController.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "PresentFeatures.h"
#include "PresentModules.h"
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

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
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
