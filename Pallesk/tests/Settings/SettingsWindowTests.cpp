/*
 * Drives the settings model, the window and its pages with a fake tray item, defaults in a
 * temporary folder and callbacks that count or store into the fixture. makeModel wires these into
 * SettingsModel::Services and makeWindow puts such a model into a controller, so a click on a page
 * can be followed into the fixture's fields. The chosen page and the update feed address live in
 * the standard defaults instead, which outlast a single test and therefore have to be removed
 * again.
 */
#include "SettingsWindowController.h"

#include "AboutSettingsPane.h"
#include "AppUpdater.h"
#include "Defaults.h"
#include "FakeTerminals.h"
#include "GeneralSettingsPane.h"
#include "KeyboardSettingsPane.h"
#include "LinkRow.h"
#include "NotificationsSettingsPane.h"
#include "SettingsModel.h"
#include "ShortcutStore.h"
#include "SymbolIcons.h"
#include "UpdateChecker.h"

#include "TemporaryFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;
using Pane = SettingsWindowController::Pane;

namespace {

// A tray item of the test's own.
struct FakeStatusItem {
    bool visible = true;
    // Counts writes even when the value stays the same, so a test can tell whether the model
    // passed the call on.
    int sets = 0;

    // Both closures hold this, so the item must stay in place for as long as a model uses them.
    SettingsModel::StatusItem hooks()
    {
        return {[this] { return visible; },
                [this](bool on) {
                    visible = on;
                    ++sets;
                }};
    }
};

// The order of the fields matters: the folder exists before the defaults inside it, and
// shortcutDefaults before the store built on it. Models point back into this fixture, so they must
// be gone before it is; as locals of a test body they are.
class SettingsWindowTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("settings"), folder.path()};
    Defaults shortcutDefaults{QStringLiteral("shortcuts"), folder.path()};
    ShortcutStore store{shortcutDefaults};
    FakeStatusItem tray;
    // The desktop's terminal and Warp, as programs on PATH.
    Testing::FakeTerminals terminals;
    int queueReruns = 0;
    bool automaticChecks = false;

    // The window saves its page here, and the next test's window would otherwise open on it.
    void TearDown() override { Defaults::standard().remove(SettingsWindowController::paneKey); }

    void SetUp() override
    {
        // Installed before a window is made. GeneralPageControls relies on Warp being entry 1 of
        // the terminal picker.
        terminals.install(QStringLiteral("x-terminal-emulator"));
        terminals.install(QStringLiteral("warp-terminal"));
    }

    std::unique_ptr<SettingsModel> makeModel(bool withTray = true)
    {
        SettingsModel::Services services;
        services.defaults = &defaults;
        // An empty StatusItem means there is no tray; the General page then disables its toggle
        // and its "open in" picker.
        services.statusItem = withTray ? tray.hooks() : SettingsModel::StatusItem();
        services.rerunTransferQueue = [this] { ++queueReruns; };
        services.automaticallyChecksForUpdates = [this] { return automaticChecks; };
        services.setAutomaticallyChecksForUpdates = [this](bool on) { automaticChecks = on; };
        services.loadCredentials = [] { return PushCredentials(); };
        // This callback and the next answer at once, so the notification permission is settled
        // without running the event loop: granted and not denied.
        services.requestAuthorization = [](std::function<void(bool)> done) { done(true); };
        services.isAuthorizationDenied = [](std::function<void(bool)> done) { done(false); };
        return std::make_unique<SettingsModel>(std::move(services));
    }

    std::unique_ptr<SettingsWindowController> makeWindow(bool withTray = true)
    {
        return std::make_unique<SettingsWindowController>(makeModel(withTray), store);
    }
};

} // namespace

TEST(SettingsSymbols, EverySymbolOfTheSettingsAndFeedbackExists)
{
    // Symbols are looked up by text, so a misspelt name would compile and show up only as a blank
    // icon.
    for (const char* name :
         {"gearshape.fill", "bell.badge.fill", "keyboard.fill", "info", "arrow.up.right", "globe",
          "ladybug.fill", "lightbulb.fill", "bubble.left.fill", "arrow.uturn.backward",
          "checkmark.circle.fill", "exclamationmark.triangle.fill"}) {
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(SymbolIcons::icon(QString::fromLatin1(name)).isNull()) << name;
    }
}

TEST_F(SettingsWindowTest, TheModelWritesThroughAtOnce)
{
    auto model = makeModel();
    // The temporary defaults are still empty, so these are the values a new user gets.
    EXPECT_TRUE(model->sharesAnonymousUsage());
    EXPECT_FALSE(model->opensMenuBarItemsInNewTab());
    EXPECT_EQ(model->maximumConcurrentTransfers(), 3);
    EXPECT_TRUE(model->isMenuBarIconShown());

    QSignalSpy changed(model.get(), &SettingsModel::maximumConcurrentTransfersChanged);
    // Setting 5 twice announces one change but reruns the transfer queue both times, hence 1
    // signal and 2 reruns.
    model->setMaximumConcurrentTransfers(5);
    model->setMaximumConcurrentTransfers(5);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(queueReruns, 2);
    EXPECT_EQ(defaults.integer("MaximumConcurrentTransfers"), 5);

    model->setSharesAnonymousUsage(false);
    model->setOpensMenuBarItemsInNewTab(true);
    model->setLooksUpAudioCDsOnline(false);
    model->setTerminalApp(TerminalApp(TerminalApp::Kind::warp));
    // The keys are spelled out as literals, so renaming one in the model, which would lose saved
    // choices, fails here.
    EXPECT_EQ(defaults.boolean("SharesAnonymousUsage"), false);
    EXPECT_EQ(defaults.boolean("OpensMenuBarItemsInNewTab"), true);
    EXPECT_EQ(defaults.boolean("LooksUpAudioCDsOnline"), false);
    EXPECT_EQ(defaults.string("TerminalApp"), QStringLiteral("warp"));

    // The icon is shown already, yet the call must still reach the tray: sets goes from 0 to 1.
    model->setMenuBarIconShown(true);
    EXPECT_EQ(tray.sets, 1);
    // Changes the tray behind the model, which must pick it up on refresh.
    tray.visible = false;
    model->refreshMenuBarIcon();
    EXPECT_FALSE(model->isMenuBarIconShown());
    model->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(automaticChecks);

    // A missing part becomes "?" in its own place, and the other part is still shown.
    EXPECT_EQ(SettingsModel::versionDescription("1.2", ""), "Version 1.2 (?)");
    EXPECT_EQ(SettingsModel::versionDescription("", "7"), "Version ? (7)");
}

TEST_F(SettingsWindowTest, OneWindowOnTheLastPageChosen)
{
    // A stored name that matches no page must fall back to General.
    Defaults::standard().setString(SettingsWindowController::paneKey, "unknown");
    {
        // The block destroys this window before the next one is made, so the second can know the
        // page only from the defaults.
        auto window = makeWindow();
        EXPECT_EQ(window->selectedPane(), Pane::general);
        EXPECT_EQ(window->windowTitle(), "General");
        EXPECT_EQ(window->size(), QSize(680, 500));
        EXPECT_EQ(window->pageList()->width(), 190);
        EXPECT_EQ(window->pageList()->count(), 4);
        EXPECT_TRUE(qobject_cast<GeneralSettingsPane*>(window->currentPage()));
        window->showWindow();
        // Hidden from the tray meanwhile: the next show reads it again.
        tray.visible = false;
        window->showWindow();
        EXPECT_FALSE(window->model().isMenuBarIconShown());

        // Choosing a row is enough to switch the page; row 1 is Notifications and row 2 is
        // Keyboard.
        window->pageList()->setCurrentRow(1);
        EXPECT_TRUE(qobject_cast<NotificationsSettingsPane*>(window->currentPage()));
        window->pageList()->setCurrentRow(2);
        EXPECT_EQ(window->windowTitle(), "Keyboard");
        // The page is saved by name and not by row number, so reordering the list would not change
        // what a saved value means.
        EXPECT_EQ(Defaults::standard().string(SettingsWindowController::paneKey), QStringLiteral("keyboard"));

        // The Keyboard page starts over each time it is chosen.
        auto* keyboard = qobject_cast<KeyboardSettingsPane*>(window->currentPage());
        ASSERT_TRUE(keyboard);
        QTest::keyClicks(keyboard->searchField(), "tab");
        window->selectPane(Pane::general);
        window->selectPane(Pane::keyboard);
        // Fetched again because the earlier pointer may belong to a page that has been replaced.
        keyboard = qobject_cast<KeyboardSettingsPane*>(window->currentPage());
        ASSERT_TRUE(keyboard);
        EXPECT_TRUE(keyboard->searchField()->text().isEmpty());
    }
    auto relaunched = makeWindow();
    EXPECT_EQ(relaunched->selectedPane(), Pane::keyboard);
    EXPECT_EQ(relaunched->windowTitle(), "Keyboard");
}

TEST_F(SettingsWindowTest, GeneralPageControls)
{
    auto window = makeWindow();
    window->showWindow();
    auto* general = qobject_cast<GeneralSettingsPane*>(window->currentPage());
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->openInPicker()->isEnabled());
    // The click goes through the model to the tray hook, and the picker follows because it only
    // matters while the icon is shown.
    general->menuBarToggle()->click();
    EXPECT_FALSE(tray.visible);
    EXPECT_FALSE(general->openInPicker()->isEnabled());
    general->menuBarToggle()->click();
    EXPECT_TRUE(general->openInPicker()->isEnabled());

    EXPECT_EQ(general->terminalFootnote()->text(),
              "Also used for shells on SFTP servers and in Docker containers.");
    general->terminalPicker()->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, so setting the index in code
    // needs this signal sent by hand.
    Q_EMIT general->terminalPicker()->activated(1);
    EXPECT_TRUE(general->terminalFootnote()->text().startsWith("Warp opens folders."));
    EXPECT_EQ(window->model().terminalApp().kind(), TerminalApp::Kind::warp);

    auto* stepper = general->transfersStepper();
    EXPECT_EQ(stepper->minimum(), 1);
    EXPECT_EQ(stepper->maximum(), 8);
    // Going from the default 3 to 8 reruns the queue once. The Up key at the maximum changes
    // nothing, so the count stays at 1.
    stepper->setValue(8);
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(window->model().maximumConcurrentTransfers(), 8);
    EXPECT_EQ(queueReruns, 1);

    QUrl opened;
    // Catches the link instead of opening a browser. The opener is static while the closure refers
    // to a local, so it is cleared below before the test ends.
    LinkRow::opener() = [&](const QUrl& url) { opened = url; };
    general->privacyLink()->click();
    EXPECT_TRUE(opened.toString().endsWith("/privacy"));
    LinkRow::opener() = nullptr;

    // Without a tray item there is nothing to show or hide.
    auto withoutTray = makeWindow(false);
    auto* page = qobject_cast<GeneralSettingsPane*>(withoutTray->currentPage());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->menuBarToggle()->isEnabled());
    EXPECT_FALSE(page->openInPicker()->isEnabled());
}

TEST_F(SettingsWindowTest, AboutPageReachesTheUpdateChecker)
{
    // Loopback port 1, where no server is expected, makes the check fail quickly without leaving
    // the machine.
    Defaults::standard().setString(UpdateChecker::feedURLKey, "https://127.0.0.1:1/update.json");
    auto window = makeWindow();
    window->selectPane(Pane::about);
    auto* about = qobject_cast<AboutSettingsPane*>(window->currentPage());
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->versionLabel()->text().startsWith("Version "));
    // Created before the click, so a result that comes at once is not missed.
    QSignalSpy finished(&AppUpdater::shared().controller(), &UpdateChecker::checkFinished);
    about->checkButton()->click();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(finished.first().at(1).toBool());
    // The failed check told the user; answer it.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            box->done(0);
    }
    about->automaticToggle()->click();
    EXPECT_TRUE(automaticChecks);
    // TearDown removes only the page key, so this one is removed here.
    Defaults::standard().remove(UpdateChecker::feedURLKey);
}
