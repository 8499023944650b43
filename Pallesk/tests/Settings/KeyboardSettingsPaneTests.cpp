/*
 * Exercises the page on which users change the keyboard shortcuts of menu commands. A shortcut
 * store is applied to a real menu bar, and the page shows a row for each command with a recorder
 * button and, where the shortcut was changed, a restore button. Tests click a recorder, send it
 * keys and read the result from the button's text, the store or the saved JSON. The same rows are
 * then searched, restored one by one and restored all together.
 */
#include "KeyboardSettingsPane.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "MainMenu.h"
#include "PresentFeaturesScope.h"
#include "ShortcutRecorderButton.h"
#include "ShortcutStore.h"

#include "TemporaryFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;

namespace {

// A command's ID is the path of its menu titles joined by “ › ”. The same text is the key of its
// entry in the saved JSON.
const QString newTabID = QStringLiteral("File › New Tab");
const QString newFileID = QStringLiteral("File › New File");

// The order of the members matters. The features are registered before any menu is built, and the
// pane, which refers to the store, comes last so that it is destroyed first.
class KeyboardSettingsPaneTest : public ::testing::Test {
protected:
    // The bar holds the features' items, as a launch registers them.
    const Testing::PresentFeaturesScope features;
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("shortcuts"), folder.path()};
    std::unique_ptr<ShortcutStore> store;
    QMainWindow mainWindow;
    std::unique_ptr<KeyboardSettingsPane> pane;

    void SetUp() override
    {
        // The store is applied to the finished menu bar before the pane is built on it, so the
        // pane starts with the bar's commands and their shortcuts. Recording needs keyboard focus,
        // hence the wait for an active window.
        store = std::make_unique<ShortcutStore>(defaults);
        mainWindow.setMenuBar(buildMainMenu({}, &mainWindow));
        store->apply(mainWindow.menuBar());
        pane = std::make_unique<KeyboardSettingsPane>(*store);
        pane->resize(600, 500);
        pane->show();
        pane->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    }

    // Clicks the row's recorder and checks that it waits for keys. The button stays the same from
    // one recording to the next, so a test may go on using the pointer from its first call.
    ShortcutRecorderButton* startRecording(const QString& id)
    {
        auto* recorder = pane->recorder(id);
        recorder->click();
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_EQ(recorder->text(), "Type Shortcut");
        return recorder;
    }

    // The text on the row's recorder: the shortcut in force, or “None”.
    QString shown(const QString& id) const { return pane->recorder(id)->text(); }
};

} // namespace

TEST_F(KeyboardSettingsPaneTest, RecordingAndTakingAwayAShortcut)
{
    EXPECT_EQ(shown(newTabID), "Ctrl+T");
    // The row's restore button appears, and the button for all defaults is enabled, once something
    // differs from the defaults.
    EXPECT_FALSE(pane->restoreButton(newTabID)->isVisibleTo(pane.get()));
    EXPECT_FALSE(pane->restoreDefaultsButton()->isEnabled());

    // Backspace with a modifier is a key, not a removal.
    auto* recorder = startRecording(newTabID);
    QTest::keyClick(recorder, Qt::Key_Backspace, Qt::MetaModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(shown(newTabID), "Meta+Backspace");
    EXPECT_TRUE(pane->restoreDefaultsButton()->isEnabled());

    // Backspace alone takes it away, without asking; the row offers the default back.
    startRecording(newTabID);
    QTest::keyClick(recorder, Qt::Key_Backspace);
    EXPECT_EQ(shown(newTabID), "None");
    auto* restore = pane->restoreButton(newTabID);
    EXPECT_TRUE(restore->isVisibleTo(pane.get()));
    EXPECT_EQ(restore->toolTip(), "Use Pallesk’s shortcut: Ctrl+T");
    EXPECT_EQ(restore->accessibleName(), "Restore Default Shortcut");
    // A shortcut taken away is saved as null, which differs from having no entry: no entry means
    // the default, null means no shortcut at all. Restoring ends the custom state, so
    // hasCustomShortcut is false again.
    EXPECT_EQ(QJsonDocument::fromJson(*defaults.data(ShortcutStore::defaultsKey)).object().value(newTabID),
              QJsonValue(QJsonValue::Null));
    restore->click();
    EXPECT_EQ(shown(newTabID), "Ctrl+T");
    EXPECT_FALSE(store->hasCustomShortcut(newTabID));

    // Escape keeps what was there; a function key alone is a shortcut.
    startRecording(newTabID);
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_EQ(shown(newTabID), "Ctrl+T");
    startRecording(newTabID);
    QTest::keyClick(recorder, Qt::Key_F7);
    EXPECT_EQ(shown(newTabID), "F7");
}

TEST_F(KeyboardSettingsPaneTest, KeysThatAreNoShortcutBeepAndRecordingGoesOn)
{
    auto* recorder = startRecording(newTabID);
    // Counts the refusals: A, Shift+A, Return, Shift+Escape and Alt+Left make five. Control by
    // itself is the sixth key sent but is not refused, as it may be the start of a combination.
    // None of the six ends the recording.
    QSignalSpy refused(recorder, &ShortcutRecorderButton::refused);
    QTest::keyClick(recorder, Qt::Key_A);
    QTest::keyClick(recorder, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(recorder, Qt::Key_Return);
    QTest::keyClick(recorder, Qt::Key_Escape, Qt::ShiftModifier);
    // Alt+Left is Back's extra key: two actions with one key would both stop working.
    QTest::keyClick(recorder, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(recorder, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(refused.size(), 5);
    EXPECT_TRUE(recorder->isRecording());

    // Another window's keys pass unchanged.
    QLineEdit other;
    other.show();
    QTest::keyClicks(&other, "ab");
    EXPECT_EQ(other.text(), "ab");
    EXPECT_TRUE(recorder->isRecording());
    // A second click on the recorder stops recording and leaves the shortcut as it was.
    recorder->click();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(shown(newTabID), "Ctrl+T");
}

TEST_F(KeyboardSettingsPaneTest, AShortcutOfAnotherCommandAsksFirst)
{
    auto* recorder = startRecording(newTabID);
    QTest::keyClick(recorder, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    // The key press returns while the question is still open, so the test can inspect the box and
    // press its buttons. Until one is pressed, neither command changes.
    QMessageBox* confirmation = pane->confirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->text(), "“Ctrl+Alt+N” is used by “New File”.");
    EXPECT_EQ(confirmation->informativeText(), "“New File” will have no shortcut.");
    ASSERT_EQ(confirmation->buttons().size(), 2);
    // Cancel changes nothing.
    QPushButton* cancel = nullptr;
    QPushButton* use = nullptr;
    // The buttons are looked up by text because a message box orders them by the platform's
    // habits.
    for (auto* button : confirmation->buttons()) {
        if (button->text() == "Cancel")
            cancel = qobject_cast<QPushButton*>(button);
        if (button->text() == "Use for “New Tab”")
            use = qobject_cast<QPushButton*>(button);
    }
    ASSERT_TRUE(cancel && use);
    cancel->click();
    EXPECT_EQ(shown(newTabID), "Ctrl+T");
    EXPECT_EQ(shown(newFileID), "Ctrl+Alt+N");

    startRecording(newTabID);
    QTest::keyClick(recorder, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(pane->confirmation());
    for (auto* button : pane->confirmation()->buttons()) {
        if (button->text() == "Use for “New Tab”")
            button->click();
    }
    // Agreeing moves the shortcut: New Tab gets it, and New File is left with none, which counts
    // as a change and so offers its default back.
    EXPECT_EQ(shown(newTabID), "Ctrl+Alt+N");
    EXPECT_EQ(shown(newFileID), "None");
    EXPECT_TRUE(pane->restoreButton(newFileID)->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->restoreButton(newFileID)->toolTip(), "Use Pallesk’s shortcut: Ctrl+Alt+N");

    // One click undoes both changes, the recorded shortcut and the one taken away for it.
    pane->restoreDefaultsButton()->click();
    EXPECT_EQ(shown(newTabID), "Ctrl+T");
    EXPECT_EQ(shown(newFileID), "Ctrl+Alt+N");
    EXPECT_FALSE(pane->restoreDefaultsButton()->isEnabled());
}

TEST_F(KeyboardSettingsPaneTest, SearchLooksAtTitlesSubmenusAndShortcuts)
{
    // A query with one command that must be found and one that must not. An empty listed means
    // there is nothing that has to be found.
    struct Case {
        const char* query;
        const char* listed;
        const char* notListed;
    };
    const Case cases[] = {
        {"  new tab ", "File › New Tab", "File › New Window"},
        {"change case", "Commands › Change Case › UPPERCASE", "Commands › Duplicate"},
        {"ctrl+shift+n", "File › New Folder", "File › New Tab"},
        {"Help", "", "Help › Send Feedback…"},
    };
    // The cases show the rules: blanks around the query and its letter case are ignored, a
    // submenu's title finds its items, and so does the text of a shortcut. The title of a
    // top-level menu does not: “Help” leaves out Help › Send Feedback….
    for (const auto& c : cases) {
        // Change Case's items are batch rename's.
        if (QByteArray(c.query) == "change case" && !Testing::isFeatureBuilt(QStringLiteral("BatchRename")))
            continue;
        pane->searchField()->setText(QString::fromUtf8(c.query));
        const auto listed = pane->listedCommandIDs();
        if (*c.listed) {
            EXPECT_TRUE(listed.contains(QString::fromUtf8(c.listed))) << c.query;
        }
        EXPECT_FALSE(listed.contains(QString::fromUtf8(c.notListed))) << c.query;
    }
    pane->searchField()->setText("no command has this");
    EXPECT_TRUE(pane->listedCommandIDs().isEmpty());
    // Groups left without a matching command lose their title too.
    EXPECT_TRUE(pane->groupTitles().isEmpty());
    pane->searchField()->clear();
    EXPECT_EQ(pane->groupTitles().first(), "Pallesk");
    EXPECT_EQ(pane->listedCommandIDs().size(), store->commands().size());
}

TEST_F(KeyboardSettingsPaneTest, RestoreDefaultsCountsEntriesOfUnknownCommands)
{
    // The pane refers to the store, so it has to go before the store is replaced.
    pane.reset();
    // The entry names a command that no menu has, and it is written before the new store is made.
    // No row can show it, yet it counts as a change, so the button is enabled.
    defaults.setData(ShortcutStore::defaultsKey, R"({"Gone › Command": null})");
    store = std::make_unique<ShortcutStore>(defaults);
    QMainWindow window;
    window.setMenuBar(buildMainMenu({}, &window));
    store->apply(window.menuBar());
    KeyboardSettingsPane fresh(*store);
    EXPECT_TRUE(fresh.restoreDefaultsButton()->isEnabled());
    fresh.restoreDefaultsButton()->click();
    EXPECT_FALSE(fresh.restoreDefaultsButton()->isEnabled());
    // Restoring leaves an empty object in the settings, which clears out the unknown entry as
    // well.
    EXPECT_EQ(*defaults.data(ShortcutStore::defaultsKey), "{}");
}
