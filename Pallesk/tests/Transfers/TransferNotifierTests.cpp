#include "AppSettings.h"
#include "DesktopTransferNotifier.h"
#include "NotificationMonitor.h"
#include "PushStandIn.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// A notifier against the session's dunst, pushing as a webhook to the stand-in.
class TransferNotifierTest : public ::testing::Test {
protected:
    // The notifier already exists when this runs, as a member initializer builds it. That works
    // because its callbacks read the settings when called, not when made.
    void SetUp() override
    {
        defaults.setString(QStringLiteral("PushService"), QStringLiteral("webhook"));
        standIn.writeSettings(defaults);
    }

    // The callbacks hold this fixture's address, so the notifier must not outlive it.
    std::unique_ptr<DesktopTransferNotifier> makeNotifier()
    {
        DesktopTransferNotifier::Services services;
        services.defaults = &defaults;
        services.notifiesAboutTransfers = [this] { return AppSettings::notifiesAboutTransfers(defaults); };
        services.pushesFinishedTransfers = [this] { return AppSettings::pushesFinishedTransfers(defaults); };
        services.pushService = [this] { return AppSettings::pushService(defaults); };
        // Read through the fixture at each call, so a test may change isActive after the notifier
        // was built.
        services.isApplicationActive = [this] { return isActive; };
        // The credentials are captured by value: the webhook address is settled here, while the
        // other callbacks follow later changes.
        services.loadCredentials = [credentials = PushCredentials{.webhookURL = standIn.url("/hook")}] {
            return credentials;
        };
        return std::make_unique<DesktopTransferNotifier>(services);
    }

    // The titles of the pushes the stand-in received, once it has at least count.
    QStringList pushedTitles(qsizetype count)
    {
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The list holds all requests since the test began, so later calls ask
        // for a running total.
        EXPECT_TRUE(standIn.waitForRequests(count)) << standIn.server->log().toStdString();
        QStringList titles;
        for (const auto& request : standIn.requests())
            titles.append(QJsonDocument::fromJson(request.value("body").toString().toUtf8())
                              .object()
                              .value("title")
                              .toString());
        return titles;
    }

    static bool waitUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        // Asked once more, so a condition that came true during the last sleep still counts.
        return done();
    }

    static NotificationMessage finished(const char* title)
    {
        // The "12s" is fixed text. What decides about sending is the duration passed beside the
        // message.
        return {QString::fromUtf8(title), QStringLiteral("1 item, 8 bytes, in 12s"), false};
    }
    static NotificationMessage failure(const char* title, const char* text = "The disk is full.")
    {
        return {QString::fromUtf8(title), QString::fromUtf8(text), true};
    }

    TemporaryFolder folder;
    Defaults defaults{QStringLiteral("notifier-test"), folder.path()};
    PushStandIn standIn;
    bool isActive = false;
    std::unique_ptr<DesktopTransferNotifier> notifier = makeNotifier();
};

} // namespace

// The limit includes its own value: 9.9 seconds is refused, 10.0 is notified. A finished job
// without a duration counts as too short, while a failure needs none.
TEST_F(TransferNotifierTest, FinishedJobsFromTenSecondsAndEveryFailureAreNotified)
{
    // Whether a notification goes out is decided at once, so nothing of the first call can arrive late.
    notifier->notify(finished("short"), 9.9);
    notifier->notify(finished("never started"), std::nullopt);
    notifier->notify(finished("ten seconds"), 10.0);
    notifier->notify(failure("failed at once"), std::nullopt);
    ASSERT_TRUE(NotificationMonitor::waitForNotifyCalls(2));
    ASSERT_TRUE(waitUntil([] { return NotificationMonitor::dunstCount("displayed") == 2; }));

    auto calls = NotificationMonitor::notifyCalls();
    // Exactly two, which also proves that "short" and "never started" were refused.
    ASSERT_EQ(calls.size(), 2);
    // The two calls may arrive in either order, so the finished one is put first before the
    // details are compared.
    if (calls[0].title != QStringLiteral("ten seconds"))
        std::swap(calls[0], calls[1]);
    const auto& done = calls[0];
    EXPECT_EQ(done.appName, QStringLiteral("Pallesk"));
    EXPECT_EQ(done.replacesId, 0u);
    EXPECT_EQ(done.title, QStringLiteral("ten seconds"));
    EXPECT_EQ(done.body, QStringLiteral("1 item, 8 bytes, in 12s"));
    EXPECT_EQ(done.hints.value("desktop-entry"), QStringLiteral("string \"pallesk\""));
    EXPECT_EQ(done.hints.value("category"), QStringLiteral("string \"transfer.complete\""));
    EXPECT_EQ(done.hints.value("urgency"), QStringLiteral("byte 1"));
    EXPECT_EQ(done.hints.value("suppress-sound"), QStringLiteral("boolean true"));
    const auto& failed = calls[1];
    EXPECT_EQ(failed.title, QStringLiteral("failed at once"));
    EXPECT_EQ(failed.hints.value("category"), QStringLiteral("string \"transfer.error\""));
    EXPECT_FALSE(failed.hints.contains("suppress-sound")); // the desktop's sound
}

// Equal titles and bodies must not be merged, or the second job's end would go unseen.
TEST_F(TransferNotifierTest, TwoJobsEndingTogetherGiveTwoNotifications)
{
    notifier->notify(finished("Copied “a” to “b”"), 10);
    notifier->notify(finished("Copied “a” to “b”"), 10);
    ASSERT_TRUE(NotificationMonitor::waitForNotifyCalls(2));
    for (const auto& call : NotificationMonitor::notifyCalls())
        EXPECT_EQ(call.replacesId, 0u); // each a new one
    EXPECT_TRUE(waitUntil([] { return NotificationMonitor::dunstCount("displayed") == 2; }));
}

TEST_F(TransferNotifierTest, WhileAWindowIsActiveNotificationsGoQuietlyToTheList)
{
    isActive = true;
    notifier->notify(failure("Copying “a” to “b” failed"), 1);
    ASSERT_TRUE(NotificationMonitor::waitForNotifyCalls(1));
    const auto call = NotificationMonitor::notifyCalls().first();
    EXPECT_EQ(call.hints.value("urgency"), QStringLiteral("byte 0"));
    EXPECT_EQ(call.hints.value("suppress-sound"), QStringLiteral("boolean true"));
    // dunst's test rule keeps low urgency in its history only: nothing pops up.
    ASSERT_TRUE(waitUntil([] { return NotificationMonitor::dunstCount("history") == 1; }));
    // Checked after the history count, since a zero read before dunst handled the message would
    // prove nothing.
    EXPECT_EQ(NotificationMonitor::dunstCount("displayed"), 0);
    const auto kept = NotificationMonitor::dunstHistory().first().toObject();
    EXPECT_EQ(kept.value("summary").toObject().value("data").toString(),
              QStringLiteral("Copying “a” to “b” failed"));
}

TEST_F(TransferNotifierTest, BodiesShowMarkupLiterally)
{
    notifier->notify(failure("Copying “a <b>x</b>.txt” failed", "a <b>x</b>.txt & more"), 1);
    ASSERT_TRUE(NotificationMonitor::waitForNotifyCalls(1));
    const auto call = NotificationMonitor::notifyCalls().first();
    // dunst reads markup in bodies (it says so), so the body is escaped; titles are plain text anyway.
    EXPECT_EQ(call.body, QStringLiteral("a &lt;b&gt;x&lt;/b&gt;.txt &amp; more"));
    EXPECT_EQ(call.title, QStringLiteral("Copying “a <b>x</b>.txt” failed"));
}

// Desktop notifications and pushes have separate switches: NotifiesAboutTransfers stops notify()
// but leaves sendPush() alone.
TEST_F(TransferNotifierTest, TurningNotificationsOffStillPushesFailures)
{
    defaults.setBoolean(QStringLiteral("NotifiesAboutTransfers"), false);
    notifier->notify(failure("not shown"), 1);
    notifier->sendPush(failure("pushed"), 1);
    EXPECT_EQ(pushedTitles(1), QStringList{QStringLiteral("pushed")});

    defaults.setBoolean(QStringLiteral("NotifiesAboutTransfers"), true);
    notifier->notify(failure("shown"), 1);
    ASSERT_TRUE(NotificationMonitor::waitForNotifyCalls(1));
    const auto calls = NotificationMonitor::notifyCalls();
    // "shown" was sent last, so a count of one means "not shown" was held back, not just late.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().title, QStringLiteral("shown"));
}

// Finished jobs are pushed from 60 seconds on, a higher limit than for notifications, and failures
// whatever their duration.
TEST_F(TransferNotifierTest, PushesFollowTheServiceTheSettingAndTheDuration)
{
    // Each refusal is decided at once; the last push marks the end.
    notifier->sendPush(finished("59 s"), 59);
    notifier->sendPush(finished("60 s"), 60);
    notifier->sendPush(finished("never started"), std::nullopt);
    ASSERT_EQ(pushedTitles(1), QStringList{QStringLiteral("60 s")});
    notifier->sendPush(failure("failed without a duration"), std::nullopt);
    ASSERT_EQ(pushedTitles(2).last(), QStringLiteral("failed without a duration"));

    // With this setting off even 3600 seconds isn't enough. It concerns finished jobs, as the
    // failure marked below still gets through.
    defaults.setBoolean(QStringLiteral("PushesFinishedTransfers"), false);
    notifier->sendPush(finished("an hour, setting off"), 3600);
    // A service name the program doesn't know stops failures too, just as a missing one does.
    defaults.setString(QStringLiteral("PushService"), QStringLiteral("telegram")); // a later version's
    notifier->sendPush(failure("unknown service"), 1);
    defaults.remove(QStringLiteral("PushService"));
    notifier->sendPush(failure("no service"), 1);
    defaults.setString(QStringLiteral("PushService"), QStringLiteral("webhook"));
    notifier->sendPush(failure("marker"), 1);
    // The whole record is "60 s", "failed without a duration", "marker". mid(2) drops the first
    // two, so a refused push that had slipped through would show up here.
    EXPECT_EQ(pushedTitles(3).mid(2), QStringList{QStringLiteral("marker")});
}

TEST_F(TransferNotifierTest, NotificationsMayBePostedWhereAServerAnswers)
{
    // Left empty until answered, which keeps "no answer yet" apart from the answer false.
    std::optional<bool> authorized, denied;
    notifier->requestAuthorization([&](bool answer) { authorized = answer; });
    notifier->isAuthorizationDenied([&](bool answer) { denied = answer; });
    ASSERT_TRUE(waitUntil([&] { return authorized && denied; }));
    EXPECT_TRUE(*authorized);
    EXPECT_FALSE(*denied);
}
