#include "DesktopTransferNotifier.h"
#include "NotificationsSettingsPane.h"
#include "SettingsModel.h"
#include "TemporaryFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

// In a session bus where no notification server runs: the installed notifier tells the model so, and the page
// warns while the toggle is on.
TEST(NotificationsSettingsWithoutServer, TurningNotificationsOnShowsTheWarning)
{
    TemporaryFolder folder;
    Defaults defaults(QStringLiteral("settings-page-test"), folder.path());
    defaults.setBoolean(QStringLiteral("NotifiesAboutTransfers"), false);
    DesktopTransferNotifier::install({});
    SettingsModel::Services services;
    services.defaults = &defaults;
    SettingsModel model(services);
    NotificationsSettingsPane pane(model);
    pane.show();
    EXPECT_FALSE(pane.blockedWarning()->isVisible());

    pane.notifyToggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.areNotificationsBlocked(); }, 30000));
    EXPECT_TRUE(pane.blockedWarning()->isVisible());
    pane.notifyToggle()->click();
    EXPECT_FALSE(pane.blockedWarning()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.hasLoadedCredentials(); }, 30000));
}
