#include "AppSettings.h"
#include "DesktopTransferNotifier.h"
#include "NotificationsSettingsPane.h"
#include "PushStandIn.h"
#include "SettingsModel.h"
#include "TemporaryFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// The page over a model of its own settings, with the push services pointed at the stand-in and the
// credentials in the session's real keyring.
class NotificationsSettingsPaneTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    Defaults defaults{QStringLiteral("settings-page-test"), folder.path()};
    PushStandIn standIn;
    // Left empty, the model keeps its own way of asking about permission. Once set, open()
    // installs callbacks that read this value at each call, so a test can change the answer while
    // the page is open.
    std::optional<bool> denied;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<NotificationsSettingsPane> pane;

    void open()
    {
        standIn.writeSettings(defaults);
        SettingsModel::Services services;
        services.defaults = &defaults;
        if (denied) {
            services.requestAuthorization = [](std::function<void(bool)> done) { done(true); };
            services.isAuthorizationDenied = [this](std::function<void(bool)> done) { done(*denied); };
        }
        model = std::make_unique<SettingsModel>(std::move(services));
        pane = std::make_unique<NotificationsSettingsPane>(*model);
        pane->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return model->hasLoadedCredentials(); }, 30000));
    }

    // A save still running could reach into the next test, as they share one keyring, so it is
    // awaited first. The pane then goes before the model it refers to.
    void TearDown() override
    {
        if (model) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !model->credentialsWriter().isSaving(); }, 30000));
        }
        pane.reset();
        model.reset();
    }

    // Chooses a row of the "Push with" picker as the user does.
    void choose(const QString& title) const
    {
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is emitted by hand.
        auto* picker = pane->servicePicker();
        const int index = picker->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    [[nodiscard]] bool waitForTestState(TestPushState::Kind kind) const
    {
        // Allows 15 seconds for a test push to reach the given state, and returns at once if it is
        // already there.
        return QTest::qWaitFor([&] { return model->testPushState().kind() == kind; }, 15000);
    }
};

TEST_F(NotificationsSettingsPaneTest, OffShowsThePickerAndTheHintOnly)
{
    open();
    EXPECT_EQ(pane->pushRowLabels(), QStringList{"Push with"});
    EXPECT_EQ(pane->servicePicker()->currentText(), QStringLiteral("Off"));
    EXPECT_TRUE(
        pane->footerHint()->text().startsWith(QStringLiteral("Send transfer notifications to your phone")));
    EXPECT_FALSE(pane->footerLink()->isVisible());

    choose(QStringLiteral("Pushover"));
    // The rows follow the service: each has its own credential fields, and Send and Test appear
    // once a service is chosen.
    EXPECT_EQ(pane->pushRowLabels(), (QStringList{"Push with", "API token", "User key", "Send", "Test"}));
    EXPECT_EQ(AppSettings::pushService(defaults), QStringLiteral("pushover"));
    // The token is masked like a password, while the user key stays readable.
    EXPECT_EQ(pane->field(QStringLiteral("API token"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pane->field(QStringLiteral("User key"))->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(pane->footerLink()->isVisible());
    EXPECT_TRUE(pane->footerLink()->text().contains(QStringLiteral("https://pushover.net")));

    // The first row of the picker turns pushes for finished transfers off. As in choose(),
    // activated has to be emitted by hand.
    pane->sendPicker()->setCurrentIndex(0);
    Q_EMIT pane->sendPicker()->activated(0);
    EXPECT_EQ(defaults.boolean(QStringLiteral("PushesFinishedTransfers")), false);

    choose(QStringLiteral("Off"));
    EXPECT_EQ(pane->pushRowLabels(), QStringList{"Push with"});
    // Off is saved by removing the key, so it looks the same as never having chosen a service.
    EXPECT_FALSE(defaults.contains(QStringLiteral("PushService")));
}

TEST_F(NotificationsSettingsPaneTest, OneTokenServesEveryServiceAndIsKeptInTheKeyring)
{
    open();
    choose(QStringLiteral("Pushover"));
    QTest::keyClicks(pane->field(QStringLiteral("API token")), QStringLiteral("tok-1"));
    choose(QStringLiteral("ntfy"));
    EXPECT_EQ(pane->pushRowLabels(),
              (QStringList{"Push with", "Server", "Topic", "Access token", "Send", "Test"}));
    auto* token = pane->field(QStringLiteral("Access token"));
    // What was typed as Pushover's API token appears as ntfy's access token: the services share
    // one token under different labels.
    EXPECT_EQ(token->text(), QStringLiteral("tok-1"));
    EXPECT_EQ(token->placeholderText(), QStringLiteral("Optional"));
    EXPECT_EQ(pane->field(QStringLiteral("Server"))->placeholderText(), QStringLiteral("https://ntfy.sh"));
    EXPECT_TRUE(pane->footerHint()->text().contains(QStringLiteral("On ntfy.sh anyone who knows a topic")));

    // Typing starts a save that ends later, so reading the keyring before the writer is idle could
    // miss the token.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model->credentialsWriter().isSaving(); }, 30000));
    EXPECT_EQ(PushCredentials::load().token, QStringLiteral("tok-1"));

    // A new page over a new model reads the stored record back.
    pane.reset();
    model.reset();
    open();
    EXPECT_EQ(pane->field(QStringLiteral("Access token"))->text(), QStringLiteral("tok-1"));
}

TEST_F(NotificationsSettingsPaneTest, SendTestShowsTheOutcomeUntilACredentialChanges)
{
    open();
    choose(QStringLiteral("ntfy"));
    auto* button = pane->sendTestButton();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled()); // while sending
    EXPECT_TRUE(pane->sendingIndicator()->isVisible());
    ASSERT_TRUE(waitForTestState(TestPushState::Kind::failed));
    EXPECT_EQ(pane->testStatusLabel()->text(), QStringLiteral("Enter the ntfy topic."));
    // fromRgb ignores the alpha part of its argument, so this value and the later one with ff in
    // front both give opaque colours.
    EXPECT_EQ(pane->testStatusLabel()->palette().color(QPalette::WindowText), QColor::fromRgb(0xff3b30));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(pane->sendingIndicator()->isVisible());

    QTest::keyClicks(pane->field(QStringLiteral("Topic")), QStringLiteral("backups"));
    EXPECT_FALSE(pane->testStatusLabel()->isVisible()); // the red message is gone at once

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForTestState(TestPushState::Kind::sent));
    EXPECT_EQ(pane->testStatusLabel()->text(), QStringLiteral("Sent"));
    EXPECT_EQ(pane->testStatusLabel()->palette().color(QPalette::WindowText), QColor::fromRgb(0xff34c759));
    ASSERT_EQ(standIn.requests().size(), 1);
    EXPECT_EQ(standIn.requests().first().value(QStringLiteral("path")), QStringLiteral("/ntfy"));
    EXPECT_TRUE(standIn.requests()
                    .first()
                    .value(QStringLiteral("body"))
                    .toString()
                    .contains(QStringLiteral("Test notification")));

    // A server's own text shows as it is, markup included.
    standIn.answer(QStringLiteral("/ntfy"), 400, R"({"error":"<b>topic</b> refused"})");
    // The refusal carries markup in its error text. The label is set to plain text, so the tags
    // are shown as characters instead of being rendered.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForTestState(TestPushState::Kind::failed));
    EXPECT_EQ(pane->testStatusLabel()->text(), QStringLiteral("<b>topic</b> refused"));
    EXPECT_EQ(pane->testStatusLabel()->textFormat(), Qt::PlainText);

    // Choosing the same service again still clears the result; an equal record changes nothing.
    model->setPushCredentials(model->pushCredentials());
    EXPECT_EQ(model->testPushState().kind(), TestPushState::Kind::failed);
    choose(QStringLiteral("ntfy"));
    EXPECT_EQ(model->testPushState().kind(), TestPushState::Kind::idle);
    choose(QStringLiteral("Off"));
    model->sendTestPush(); // without a service nothing happens
    EXPECT_EQ(model->testPushState().kind(), TestPushState::Kind::idle);
}

TEST_F(NotificationsSettingsPaneTest, TheWarningShowsOnlyWhileOnAndBlocked)
{
    denied = true;
    // Written before open(), so the page comes up with the toggle already off.
    defaults.setBoolean(QStringLiteral("NotifiesAboutTransfers"), false);
    open();
    EXPECT_FALSE(pane->notifyToggle()->isChecked());
    // The callback from open() answers before it returns, so the new state can be checked without
    // waiting.
    model->refreshNotificationsBlocked();
    EXPECT_TRUE(model->areNotificationsBlocked());
    EXPECT_FALSE(pane->blockedWarning()->isVisible()); // off: hidden although blocked

    // Switching on brings the warning up although the request for permission is granted, because
    // the desktop still reports notifications as denied. The warning needs both: the toggle on and
    // notifications blocked.
    pane->notifyToggle()->click();
    EXPECT_EQ(defaults.boolean(QStringLiteral("NotifiesAboutTransfers")), true);
    EXPECT_TRUE(pane->blockedWarning()->isVisible());
    // The button depends on whether this desktop has a command that opens its notification
    // settings, so the test compares the two instead of expecting a fixed answer.
    EXPECT_EQ(pane->notificationSettingsButton()->isVisible(),
              DesktopTransferNotifier::notificationSettingsCommand().has_value());

    // With the toggle still on, lifting the block is enough to hide the warning after a refresh.
    denied = false;
    model->refreshNotificationsBlocked();
    EXPECT_FALSE(pane->blockedWarning()->isVisible());
    pane->notifyToggle()->click();
    EXPECT_EQ(defaults.boolean(QStringLiteral("NotifiesAboutTransfers")), false);
}

} // namespace
