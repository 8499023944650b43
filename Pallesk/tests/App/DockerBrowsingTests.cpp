#include "BrowserSplitViewController.h"
#include "Defaults.h"
#include "DockerBrowsing.h"
#include "DualPaneViewController.h"
#include "Error.h"
#include "PaneController.h"
#include "PaneViewController.h"
#include "SidebarViewController.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

// The private home holds no engine socket and the test machine runs no system engine: choosing a Docker row
// looks for one, finds none and tells the pane it was chosen in, which keeps its folder.
TEST(DockerBrowsing, ARowWithoutAnEngineTellsThePaneDockerIsNotRunning)
{
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    for (const char* key : {"PaneTabs.left", "PaneTabs.right", "BrowserSplit", "DualPane"})
        Defaults::standard().remove(QString::fromLatin1(key));
    installDockerBrowsing();
    BrowserSplitViewController browser;
    auto* pane = browser.dualPaneViewController()->activePane();
    const auto provider = pane->provider();
    QString presented;
    QObject::connect(&pane->controller(), &PaneController::errorPresented,
                     [&](const std::exception_ptr& error) { presented = errorDescription(error); });
    const auto showsError = [&] {
        return presented == QStringLiteral("Docker isn’t running.") ||
               pane->statusLabel()->text().contains(QStringLiteral("Docker isn’t running."));
    };
    ASSERT_TRUE(browser.sidebarViewController()->onSelectDocker);
    browser.sidebarViewController()->onSelectDocker(QStringLiteral("/Containers"));
    EXPECT_TRUE(QTest::qWaitFor(showsError, 30000)) << presented.toStdString();
    EXPECT_EQ(pane->provider(), provider);
    EXPECT_FALSE(browser.sidebarViewController()->isDockerRunning());
}
