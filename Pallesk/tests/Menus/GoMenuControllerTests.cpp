/*
 * Drives a GoMenuController without a window: the recent folders and saved servers come from
 * functions the tests set on it, and the commands its items send are recorded by a
 * RecordingResponder. The recent folders and servers menus are filled on aboutToShow, so the tests
 * emit that signal by hand and compare the result as lines of text. For recent folders there is a
 * second step, a check reported by recentFoldersChecked, which has to arrive before the items are
 * read. The last test covers the static functions that name and shorten paths.
 */
#include "GoMenuController.h"
#include "MenuCommand.h"
#include "PaneCommands.h"
#include "PlatformWords.h"
#include "RecordingResponder.h"

#include "TemporaryFolder.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>

#include "QtPrinters.h"
#include "WindowCommands.h"

#include <gtest/gtest.h>

using namespace Pallesk;
namespace W = Pallesk::WindowCommands;
namespace C = Pallesk::PaneCommands;
using Pallesk::Testing::TemporaryFolder;

namespace {

// "title|action|data|enabled" for each item, "-" for a separator.
QStringList dump(const QMenu* menu)
{
    QStringList lines;
    for (const auto* item : menu->actions()) {
        if (item->isSeparator()) {
            lines << "-";
            continue;
        }
        const auto object = MenuCommand::representedObject(item);
        // Server items carry a QUuid, printed without braces to match the ids the tests build. A
        // path goes through toString() as it is, and an item with no object leaves the field
        // empty, as in "Clear Menu|||on".
        const auto data = object.metaType() == QMetaType::fromType<QUuid>()
                              ? object.toUuid().toString(QUuid::WithoutBraces)
                              : object.toString();
        lines << QStringList{item->text(), MenuCommand::action(item), data, item->isEnabled() ? "on" : "off"}
                     .join('|');
    }
    return lines;
}

class GoMenuControllerTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    QStringList visits;
    RecordingResponder responder{{C::goToLocation, W::connectToSavedServer}};
    GoMenuController controller;

    void SetUp() override
    {
        // Both functions work on the fixture's own list, so a test that changes visits between two
        // openings sees the change at the next one.
        controller.recentFolderPaths = [this] { return visits; };
        controller.clearRecentFolderVisits = [this] { visits.clear(); };
    }

    // Opens the recent folders menu as a user would and returns its lines once they are final.
    QStringList open()
    {
        QSignalSpy checked(&controller, &GoMenuController::recentFoldersChecked);
        Q_EMIT controller.recentFoldersMenu()->aboutToShow();
        // wait() counts only a signal emitted after it is called, so the report has to come from
        // the event loop and not from within aboutToShow. With no visits there is no wait.
        if (!visits.isEmpty()) {
            EXPECT_TRUE(checked.wait(30000));
        }
        return dump(controller.recentFoldersMenu());
    }
};

} // namespace

TEST_F(GoMenuControllerTest, ShowsTheTenMostRecentExistingFolders)
{
    for (int index = 0; index < 15; ++index)
        visits << folder.makeFolder(QStringLiteral("f%1").arg(index));
    // f1 is gone and f3 becomes a plain file, so neither may be listed. Both are picked by index,
    // which is why the path that never existed is inserted only afterwards.
    QDir(visits.at(1)).removeRecursively();
    QDir(visits.at(3)).removeRecursively();
    folder.write("f3", "now a file");
    visits.insert(2, folder.filePath("never-existed"));

    const auto lines = open();
    QStringList expected;
    // The limit of ten counts folders that exist, not visits. The first ten visits hold only seven
    // such folders (f0, f2, f4 to f8), so the menu has to read on to f11; f12 to f14 are left
    // over.
    for (const int index : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11})
        expected << QStringLiteral("f%1|goToLocation|%2|on")
                        .arg(index)
                        .arg(folder.filePath(QStringLiteral("f%1").arg(index)));
    expected << "-"
             << "Clear Menu|||on";
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(controller.recentFoldersMenu()->actions().first()->toolTip(),
              GoMenuController::abbreviatedPath(visits.first()));
    controller.recentFoldersMenu()->actions().first()->trigger();
    EXPECT_EQ(responder.performed, QStringList{"goToLocation " + visits.first()});

    // Each opening reads the store afresh: a removed folder no longer shows.
    QDir(visits.first()).removeRecursively();
    const auto again = open();
    EXPECT_EQ(again.first(), QStringLiteral("f2|goToLocation|%1|on").arg(folder.filePath("f2")));
    // With f0 gone f12 moves up, so there are ten folders again, plus the separator and Clear
    // Menu.
    EXPECT_EQ(again.size(), 12);
}

TEST_F(GoMenuControllerTest, ClearMenuEmptiesTheStore)
{
    visits << folder.makeFolder("one");
    // The folder, the separator and Clear Menu.
    ASSERT_EQ(open().size(), 3);
    auto* clear = controller.recentFoldersMenu()->actions().last();
    ASSERT_EQ(clear->text(), "Clear Menu");
    clear->trigger();
    EXPECT_TRUE(visits.isEmpty());
    // Read without another aboutToShow: clearing has to refill the menu itself.
    EXPECT_EQ(dump(controller.recentFoldersMenu()), QStringList{"No Recent Folders|||off"});
    EXPECT_EQ(open(), QStringList{"No Recent Folders|||off"});
}

TEST_F(GoMenuControllerTest, ServersMenu)
{
    // savedServers is not set yet, and the menu must cope with that by showing its placeholder.
    Q_EMIT controller.serversMenu()->aboutToShow();
    EXPECT_EQ(dump(controller.serversMenu()), QStringList{"No Saved Servers|||off"});

    const auto first = QUuid::createUuid();
    const auto second = QUuid::createUuid();
    controller.savedServers = [&] {
        return QList<GoMenuController::Server>{{first, "Build box", {}}, {second, "me@host:2222", {}}};
    };
    Q_EMIT controller.serversMenu()->aboutToShow();
    // The second emission must replace the items of the first, not add to them.
    Q_EMIT controller.serversMenu()->aboutToShow();
    const QString firstID = first.toString(QUuid::WithoutBraces);
    const QString secondID = second.toString(QUuid::WithoutBraces);
    EXPECT_EQ(dump(controller.serversMenu()),
              (QStringList{"Build box|connectToSavedServer|" + firstID + "|on",
                           "me@host:2222|connectToSavedServer|" + secondID + "|on", "-", "Edit Server|||on",
                           "Duplicate Server|||on"}));
    // Filled again, the menu keeps one submenu of each.
    EXPECT_EQ(controller.serversMenu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2);
    // Positions: 0 and 1 are the servers, 2 the separator, 3 Edit Server and 4 Duplicate Server.
    const auto actions = controller.serversMenu()->actions();
    EXPECT_EQ(dump(actions[3]->menu()), (QStringList{"Build box…|editSavedServer|" + firstID + "|on",
                                                     "me@host:2222…|editSavedServer|" + secondID + "|on"}));
    EXPECT_EQ(dump(actions[4]->menu()),
              (QStringList{"Build box…|duplicateSavedServer|" + firstID + "|on",
                           "me@host:2222…|duplicateSavedServer|" + secondID + "|on"}));
    // The second server is used because an item that always sent the first id would go unnoticed
    // with the first.
    actions[1]->trigger();
    EXPECT_EQ(responder.performed,
              QStringList{"connectToSavedServer " + second.toString(QUuid::WithoutBraces)});
}

TEST(GoMenuNamesTest, DisplayNamesAndAbbreviations)
{
    const auto home = QDir::homePath();
    // The root has no last path component to show, so it takes the computer's name.
    EXPECT_EQ(GoMenuController::displayName("/"), PlatformWords::thisComputer());
    EXPECT_EQ(GoMenuController::displayName("/srv/data/"), "data");
    EXPECT_EQ(GoMenuController::abbreviatedPath(home), "~");
    EXPECT_EQ(GoMenuController::abbreviatedPath(home + "/Projects/x"), "~/Projects/x");
    // The home path must match up to a slash or the end: with a home of /home/me, /home/meother
    // only shares its first letters and stays whole.
    EXPECT_EQ(GoMenuController::abbreviatedPath(home + "other"), home + "other");
    EXPECT_EQ(GoMenuController::abbreviatedPath("/srv"), "/srv");
}
