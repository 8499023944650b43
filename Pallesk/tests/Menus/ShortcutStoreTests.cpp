/*
 * Runs a ShortcutStore against real menu bars built by buildMainMenu and checks what it reads,
 * saves and writes back to the items. A store is made on a Defaults object in a temporary folder,
 * and apply() hands it each bar; from then on setShortcut and restoreDefaults change both the
 * saved JSON and the items of the bars it was given. Tests look at the two ends separately:
 * stored() parses the saved JSON, and Window::item() finds the live QAction. Key presses travel
 * from the focused centre widget through the menu item to the recording responder, which the
 * fixture installs in the shared CommandRouter.
 */
#include "ShortcutStore.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "MainMenu.h"
#include "NotificationCenter.h"
#include "PaneCommands.h"
#include "PresentFeaturesScope.h"
#include "WindowCommands.h"

#include "TemporaryFolder.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;

namespace {

// A command's id is the path of titles to its item, joined by " › ". The same string is the key in
// the saved JSON, so a changed title changes the key.
const QString newFolderID = QStringLiteral("File › New Folder");
const QString newFileID = QStringLiteral("File › New File");
const QString newTabID = QStringLiteral("File › New Tab");
const QString newWindowID = QStringLiteral("File › New Window");

// Answers every command and records those performed.
class RecordingResponder : public Responder {
public:
    bool respondsToCommand(const QString&) const override { return true; }
    void performCommand(const Command& command) override { performed.append(command.id); }
    QStringList performed;
};

// A main window with the real menu bar, shown and active, with a focusable centre.
struct Window {
    QMainWindow window;
    // setCentralWidget hands this widget to the main window, which deletes it, so there is no
    // delete here.
    QWidget* centre = new QWidget;

    // The store must outlive no bar in particular, but it has to be given this one before the
    // shortcuts are looked at: apply() is what puts the saved shortcuts on the items.
    explicit Window(ShortcutStore& store)
    {
        window.setMenuBar(buildMainMenu({}, &window));
        centre->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(centre);
        store.apply(window.menuBar());
        window.show();
        // Shortcuts of menu items fire only in the active window, so the window is activated and
        // its centre focused before a test sends keys.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        centre->setFocus();
    }

    // Follows the id one title at a time, starting from the bar's top-level actions. For "File ›
    // New Tab" it finds File, replaces the candidates with that menu's actions and then finds New
    // Tab. Returns null when a title has no match, so callers that dereference the result rely on
    // the item being built.
    QAction* item(const QString& id) const
    {
        const QStringList titles = id.split(QStringLiteral(" › "));
        QList<QAction*> actions = window.menuBar()->actions();
        QAction* found = nullptr;
        for (const auto& title : titles) {
            // Cleared for each level; otherwise a title without a match would return the item of
            // the level above.
            found = nullptr;
            for (auto* action : actions) {
                // A submenu can be matched by its action's text or by its menu's own title.
                if (action->text() == title || (action->menu() && action->menu()->title() == title)) {
                    found = action;
                    break;
                }
            }
            if (!found)
                return nullptr;
            // An item without a menu leaves no candidates, so an id that goes on past it ends in
            // null.
            actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
        }
        return found;
    }
};

// A command of a submenu, without a default shortcut: a case style of Change Case, or, where batch rename is
// not built, an order of Arrange By.
struct SubmenuCommand {
    // The full path: menuTitle, submenu and the item's title joined by " › ". Joining just the
    // first two gives the id of the submenu's own item, which must not be a command.
    QString id;
    QString menuTitle;
    QString submenu;
};

// Both choices have the same shape, one submenu deep and without a default shortcut, so the tests
// need not know which one they got.
SubmenuCommand submenuCommand()
{
    if (Testing::isFeatureBuilt(QStringLiteral("BatchRename")))
        return {QStringLiteral("Commands › Change Case › UPPERCASE"), QStringLiteral("Commands"),
                QStringLiteral("Change Case")};
    return {QStringLiteral("View › Arrange By › Size"), QStringLiteral("View"), QStringLiteral("Arrange By")};
}

// Each test gets its own folder and Defaults, so saved shortcuts do not pass between tests. The
// order of the fields matters: defaults uses the path of folder, so folder has to be built first
// and destroyed last.
class ShortcutStoreTest : public ::testing::Test {
protected:
    // The bars hold the features' items, as a launch registers them.
    const Testing::PresentFeaturesScope features;
    Testing::TemporaryFolder folder;
    std::unique_ptr<Defaults> defaults = std::make_unique<Defaults>(QStringLiteral("test"), folder.path());
    RecordingResponder responder;

    // The router is shared by the whole process. TearDown clears the pointer before the fixture,
    // and the responder in it, is destroyed.
    void SetUp() override { CommandRouter::shared().setApplicationResponder(&responder); }
    void TearDown() override { CommandRouter::shared().setApplicationResponder(nullptr); }

    // Reads what was saved without going through the store. A key that is absent gives an empty
    // object, so "nothing saved" and "an empty object saved" compare equal.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(defaults->data(ShortcutStore::defaultsKey).value_or("{}")).object();
    }
};

} // namespace

TEST_F(ShortcutStoreTest, CommandsAreTheMenusItemsByTheirTitles)
{
    ShortcutStore store(*defaults);
    QMainWindow window;
    store.apply(buildMainMenu({}, &window));
    const auto submenu = submenuCommand();
    const auto upper = store.command(submenu.id);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->menuTitle, submenu.menuTitle);
    EXPECT_EQ(upper->submenuPath, submenu.submenu);
    EXPECT_FALSE(upper->defaultShortcut);

    const auto newFolder = store.command(newFolderID);
    // Both optionals are checked before the dereferences below, and ASSERT stops the test if
    // either is empty.
    ASSERT_TRUE(newFolder && newFolder->defaultShortcut);
    EXPECT_EQ(newFolder->defaultShortcut->toJson().toObject(),
              (QJsonObject{{"key", "n"}, {"modifierRawValue", 1179648}}));
    // 1179648 is 0x120000, the sum of 0x100000 and 0x20000, shown here as Ctrl and Shift.
    EXPECT_EQ(newFolder->defaultShortcut->displayString(), "Ctrl+Shift+N");
    EXPECT_FALSE(newFolder->submenuPath);
    // Check for Updates has its own target and is a command too; menus that fill themselves are not walked,
    // and a submenu's item is never a command itself.
    EXPECT_TRUE(store.command(QStringLiteral("Pallesk › Check for Updates…")));
    EXPECT_FALSE(store.command(submenu.menuTitle + QStringLiteral(" › ") + submenu.submenu));
    for (const auto& command : store.commands()) {
        EXPECT_FALSE(command.id.startsWith(QStringLiteral("File › Open With ›"))) << command.id.toStdString();
        EXPECT_FALSE(command.id.startsWith(QStringLiteral("Go › Recent Folders ›")))
            << command.id.toStdString();
    }
}

TEST_F(ShortcutStoreTest, ChangesAreStoredAndSurviveARelaunch)
{
    {
        ShortcutStore store(*defaults);
        QMainWindow window;
        store.apply(buildMainMenu({}, &window));
        int notified = 0;
        QObject receiver;
        NotificationCenter::shared().observe(Notifications::shortcutsDidChange, &receiver,
                                             [&](const Notification&) { ++notified; });
        // Five changes follow, and each one notifies, even the one that clears a command which had
        // no shortcut. Only two leave an entry: a replaced shortcut is saved as an object, a
        // removed default as null. The null is needed to tell "removed" from "never changed".
        store.setShortcut(KeyboardShortcut::make("m", 786432), *store.command(newFolderID));
        store.setShortcut(std::nullopt, *store.command(newWindowID));
        // Back to the default, or none for a command without one: no entry.
        const auto upper = *store.command(submenuCommand().id);
        store.setShortcut(std::nullopt, upper);
        const auto copy = *store.command(QStringLiteral("Edit › Copy"));
        store.setShortcut(KeyboardShortcut::make("k", KeyboardShortcut::commandBit), copy);
        // Copy got a custom shortcut just above; setting its default again drops that entry, so
        // Copy is missing from the expected JSON.
        store.setShortcut(copy.defaultShortcut, copy);
        EXPECT_EQ(notified, 5);
        EXPECT_EQ(stored(),
                  (QJsonObject{{newFolderID, QJsonObject{{"key", "m"}, {"modifierRawValue", 786432}}},
                               {newWindowID, QJsonValue::Null}}));
    }
    // A relaunch: a new store and a new bar.
    const QJsonObject withUnknown{{newWindowID, QJsonValue::Null}, {"Gone › Command", QJsonValue::Null}};
    // Replaces what the first store saved, adding an id that no menu item has.
    defaults->setData(ShortcutStore::defaultsKey, QJsonDocument(withUnknown).toJson());
    ShortcutStore store(*defaults);
    Window window(store);
    EXPECT_TRUE(window.item(newWindowID)->shortcut().isEmpty());
    // The command still knows its default while its item has no shortcut, which is what lets
    // restoreDefaults bring it back.
    EXPECT_TRUE(store.command(newWindowID)->defaultShortcut);
    EXPECT_TRUE(store.hasCustomShortcut(QStringLiteral("Gone › Command")));
    // Saving a change to another command must write the unknown entry back too, not just those
    // that match an item.
    store.setShortcut(KeyboardShortcut::make("j", 0x180000), *store.command(newTabID));
    EXPECT_TRUE(stored().contains(QStringLiteral("Gone › Command")));
    store.restoreDefaults();
    EXPECT_EQ(stored(), QJsonObject());
    // The bar applied earlier gets the default back at once, without a second apply().
    EXPECT_EQ(window.item(newWindowID)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST_F(ShortcutStoreTest, ShortcutsSavedUnderASubmenusFormerTitleStayWithTheirCommands)
{
    if (!Testing::isFeatureBuilt(QStringLiteral("ArchiveCommands")))
        GTEST_SKIP() << "no Compress As submenu in this build";
    // Saved while the formats' submenu was titled Compress; the Compress item itself has kept its title.
    const QString zip = QStringLiteral("Commands › Compress As › Zip Archive");
    // This command is saved twice, with 7 under the former path and 8 under the present one, so
    // the test shows which entry is used.
    const QString sevenZip = QStringLiteral("Commands › Compress As › 7-Zip Archive (.7z)");
    // This id is also the start of the former paths. Renaming must therefore touch only entries
    // below it, or the plain Compress item would lose its shortcut.
    const QString compress = QStringLiteral("Commands › Compress");
    const QJsonObject saved{
        {"Commands › Compress › Zip Archive", QJsonObject{{"key", "z"}, {"modifierRawValue", 1572864}}},
        {"Commands › Compress › 7-Zip Archive (.7z)",
         QJsonObject{{"key", "7"}, {"modifierRawValue", 1048576}}},
        {sevenZip, QJsonObject{{"key", "8"}, {"modifierRawValue", 1048576}}},
        {compress, QJsonObject{{"key", "k"}, {"modifierRawValue", 1572864}}}};
    defaults->setData(ShortcutStore::defaultsKey, QJsonDocument(saved).toJson());
    ShortcutStore store(*defaults);
    Window window(store);
    EXPECT_EQ(window.item(zip)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    EXPECT_EQ(window.item(sevenZip)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_8))
        << "one saved under the present title wins";
    EXPECT_EQ(window.item(compress)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));

    // The next save keeps them under the present titles.
    store.setShortcut(KeyboardShortcut::make("j", 0x180000), *store.command(newTabID));
    const QJsonObject now = stored();
    EXPECT_TRUE(now.contains(zip));
    EXPECT_TRUE(now.contains(sevenZip));
    EXPECT_TRUE(now.contains(compress));
    // The former key is moved, not copied.
    EXPECT_FALSE(now.contains(QStringLiteral("Commands › Compress › Zip Archive")));
}

TEST_F(ShortcutStoreTest, UnreadableStoredShortcutsLeaveTheDefaults)
{
    // The JSON itself parses, but the entry has no modifierRawValue. The store then has no custom
    // shortcuts, and merely reading leaves the saved data in place.
    defaults->setData(ShortcutStore::defaultsKey, R"({"File › New Window": {"key": "x"}})");
    ShortcutStore store(*defaults);
    EXPECT_TRUE(store.customShortcuts().isEmpty());
    EXPECT_TRUE(defaults->data(ShortcutStore::defaultsKey));
}

TEST_F(ShortcutStoreTest, AChangeReachesEveryWindowAndTheNewShortcutFires)
{
    ShortcutStore store(*defaults);
    // Held by pointer so that this window can be destroyed while the store and the second window
    // live on.
    auto first = std::make_unique<Window>(store);
    Window second(store);
    const auto newTab = *store.command(newTabID);
    const auto newFile = *store.command(newFileID);
    const auto ctrlAltN = KeyboardShortcut::make("n", 0x180000);

    // The conflict lookup sees what the items have now.
    EXPECT_EQ(store.conflictingCommand(ctrlAltN, newTab), newFile);
    // A command does not conflict with itself, though it holds the very shortcut asked about.
    EXPECT_FALSE(store.conflictingCommand(ctrlAltN, newFile));
    // New File gives up the shortcut before New Tab takes it. With the same keys on two enabled
    // items of a window, Qt reports the shortcut as ambiguous and triggers neither.
    store.setShortcut(std::nullopt, newFile);
    store.setShortcut(ctrlAltN, newTab);
    EXPECT_FALSE(store.conflictingCommand(ctrlAltN, newTab));
    for (const Window* window : {first.get(), &second}) {
        EXPECT_EQ(window->item(newTabID)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
        EXPECT_TRUE(window->item(newFileID)->shortcut().isEmpty());
    }
    // A window made after the change picks it up through apply().
    Window third(store);
    EXPECT_EQ(third.item(newTabID)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));

    responder.performed.clear();
    QTest::keyClick(third.centre, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(third.centre, Qt::Key_T, Qt::ControlModifier);
    // Ctrl+T was New Tab's default and must no longer do anything, so two key presses give one
    // command.
    EXPECT_EQ(responder.performed, QStringList{WindowCommands::newTab});

    // Closing a window leaves the others' items in the store's hands.
    first.reset();
    // The store still has to update the second window here without reaching for the items
    // destroyed with the first.
    store.setShortcut(newTab.defaultShortcut, newTab);
    EXPECT_EQ(second.item(newTabID)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
}

TEST_F(ShortcutStoreTest, ExtraKeysAndTheWindowsOwnKeysAreReserved)
{
    ShortcutStore store(*defaults);
    Window window(store);
    const auto newTab = *store.command(newTabID);
    const auto back = *store.command(QStringLiteral("Go › Back"));
    // Asked on behalf of New Tab, these keys are reserved although no conflict lookup is involved;
    // the plain letter combination after them is free.
    EXPECT_TRUE(store.isReservedKey(
        KeyboardShortcut::make(QString(QChar(0xF702)), KeyboardShortcut::optionBit), newTab));
    EXPECT_TRUE(store.isReservedKey(
        KeyboardShortcut::make(QString(QChar(0xF728)), KeyboardShortcut::shiftBit), newTab));
    EXPECT_FALSE(store.isReservedKey(KeyboardShortcut::make("j", 0x180000), newTab));
    // Taking away Back's own shortcut keeps its extra keys.
    store.setShortcut(std::nullopt, back);
    EXPECT_FALSE(store.shortcut(back));
    // An item can hold several key sequences. The store reports no shortcut for Back, yet Alt+Left
    // stays among the item's shortcuts.
    EXPECT_TRUE(window.item(back.id)->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Left)));
}
