#include "CommandRouter.h"
#include "MainMenu.h"
#include "MenuCommand.h"
#include "MenuDump.h"

#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Pallesk;

namespace {

void forEachItem(const QMenu* menu, const QString& path, const std::function<void(QAction*, const QString&)>& visit)
{
    for (auto* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const auto itemPath = path + QStringLiteral(" › ") + item->text();
        visit(item, itemPath);
        if (item->menu())
            forEachItem(item->menu(), itemPath, visit);
    }
}

void forEachItem(const QMenuBar* bar, const std::function<void(QAction*, const QString&)>& visit)
{
    for (auto* top : bar->actions())
        forEachItem(top->menu(), top->text(), visit);
}

} // namespace

TEST(MainMenuTest, NoTwoCommandsShareAShortcut)
{
    std::unique_ptr<QMenuBar> bar(buildMainMenu());
    QHash<QString, QString> owners;
    int shortcuts = 0;
    forEachItem(bar.get(), [&](QAction* item, const QString& path) {
        const auto keys = item->shortcut().toString(QKeySequence::PortableText);
        if (keys.isEmpty())
            return;
        ++shortcuts;
        EXPECT_FALSE(owners.contains(keys)) << keys.toStdString() << " is both " << owners.value(keys).toStdString()
                                            << " and " << path.toStdString();
        owners.insert(keys, path);
    });
    EXPECT_GT(shortcuts, 0);
}

TEST(MainMenuTest, EveryCommandItemSendsACommand)
{
    std::unique_ptr<QMenuBar> bar(buildMainMenu());
    forEachItem(bar.get(), [](QAction* item, const QString& path) {
        if (item->menu() || path.endsWith(QStringLiteral("Check for Updates…")))
            return;
        EXPECT_FALSE(MenuCommand::action(item).isEmpty()) << path.toStdString();
    });
}

TEST(MainMenuTest, FactoriesGiveSeparateMenus)
{
    std::unique_ptr<QMenu> first(ArrangeByMenu());
    std::unique_ptr<QMenu> second(ArrangeByMenu());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(dumpMenu(first.get()), dumpMenu(second.get()));
    EXPECT_EQ(first->actions().size(), 6);
    EXPECT_EQ(first->title(), "Arrange By");
    for (auto* factory : {&makeChangeCaseMenu, &makeCompressMenu, &makeGitMenu}) {
        std::unique_ptr<QMenu> a(factory(nullptr));
        std::unique_ptr<QMenu> b(factory(nullptr));
        EXPECT_EQ(dumpMenu(a.get()), dumpMenu(b.get()));
        EXPECT_FALSE(a->actions().isEmpty());
    }
}

TEST(MainMenuTest, GoMenuListsOnlyExistingStandardFolders)
{
    Testing::TemporaryFolder home;
    home.makeFolder("Desktop");
    home.makeFolder("Documents");
    const auto savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    std::unique_ptr<QMenuBar> bar(buildMainMenu());
    qputenv("HOME", savedHome);

    QMenu* go = nullptr;
    for (auto* top : bar->actions())
        if (top->text() == "Go")
            go = top->menu();
    ASSERT_TRUE(go);
    const QStringList lines = dumpMenu(go).split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "Quick Open… | Ctrl+Shift+P |  | off",
        "-",
        "Back | Ctrl+[ |  | off",
        "Forward | Ctrl+] |  | off",
        "Enclosing Folder | Ctrl+Up |  | off",
        "-",
        "Home | Ctrl+Shift+H | " + home.path() + " | off",
        "Desktop | Ctrl+Shift+D | " + home.filePath("Desktop") + " | off",
        "Documents | Ctrl+Shift+O | " + home.filePath("Documents") + " | off",
        "-",
        "Recent Folders |  |  | on",
        "  No Recent Folders |  |  | off",
        "Servers |  |  | on",
        "  No Saved Servers |  |  | off",
        "-",
        "Go to Folder… | Ctrl+Shift+G |  | off",
        "Connect to Server… | Ctrl+K |  | off",
    };
    EXPECT_EQ(lines, expected);
}
