#include "DesktopTransferNotifier.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

// In a session bus without a notification server (none runs and none can be started).
TEST(TransferNotifierWithoutServer, PostsNothingAndSaysSo)
{
    TemporaryFolder folder;
    Defaults defaults(QStringLiteral("notifier-test"), folder.path());
    DesktopTransferNotifier::Services services;
    services.defaults = &defaults;
    DesktopTransferNotifier notifier(services);

    notifier.notify({QStringLiteral("Copying “a” to “b” failed"), QStringLiteral("The disk is full."), true},
                    1);
    std::optional<bool> authorized, denied;
    // Answers come in the order asked, so once they are in, the notification's own check has been answered.
    notifier.requestAuthorization([&](bool answer) { authorized = answer; });
    notifier.isAuthorizationDenied([&](bool answer) { denied = answer; });
    QDeadlineTimer deadline(10000);
    while (!(authorized && denied) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    ASSERT_TRUE(authorized && denied);
    EXPECT_FALSE(*authorized);
    EXPECT_TRUE(*denied);

    QCoreApplication::processEvents();
    QFile calls(qEnvironmentVariable("PALLESK_NOTIFY_LOG"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_FALSE(calls.readAll().contains("method call")) << "nothing was asked of a notification server";
}
