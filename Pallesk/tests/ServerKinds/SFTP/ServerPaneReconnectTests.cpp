// A pane that shows an SFTP server whose sessions the server dropped (a restart): Refresh and choosing the
// server again from Go › Servers connect anew and list the folder, in a window the application delegate
// opened, against the test sshd.
#include "PresentModules.h"
#include "SSHTestSupport.h"
#include "SavedServerStore.h"
#include "WindowScene.h"
#include "WindowTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

constexpr int timeoutMilliseconds = 30000;

bool showsLiveServer(PaneViewController& pane, const QString& providerID)
{
    const auto& provider = pane.provider();
    return provider && provider->id() == providerID && !provider->hasEndedConnection() &&
           !pane.controller().isLoading() && !pane.controller().overlay().isVisible();
}

} // namespace

TEST(ServerPaneReconnectTest, RefreshAndChoosingTheServerAgainReconnectAPaneWhoseConnectionEnded)
{
    registerPresentModules();
    Testing::trustTestServer();
    const SavedServer server{QUuid::createUuid(), QStringLiteral("Test SSH"), Testing::keyDestination()};
    SavedServerStore::shared().addIfNew(server);
    Testing::WindowScene scene;
    auto& pane = scene.leftPane();
    scene.window->browserViewController()->openSavedServer(server, std::nullopt);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return showsLiveServer(pane, server.providerID()); }, timeoutMilliseconds));
    // A folder of its own, with one item in it, shown in the pane.
    const QString folder = Testing::makeServerFolder(*pane.provider());
    const QString marker = folder + QStringLiteral("/marker");
    pane.provider()->createFolder(marker);
    scene.window->browserViewController()->openSavedServer(server, folder);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return showsLiveServer(pane, server.providerID()) && pane.history().currentPath == folder; },
        timeoutMilliseconds));

    struct Case {
        const char* name;
        QStringList menuItem;
    };
    const Case cases[] = {
        {"View › Refresh", {"View", "Refresh"}},
        {"Go › Servers › the server", {"Go", "Servers", "Test SSH"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const FileSystemProviderPtr ended = pane.provider();
        Testing::dropServerSessions();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended->hasEndedConnection(); }, timeoutMilliseconds));
        scene.leftPane().focusCurrentFileView();
        QAction* item = scene.menuItem(test.menuItem);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return showsLiveServer(pane, server.providerID()); }, timeoutMilliseconds));
        EXPECT_NE(pane.provider(), ended);
        // The same folder, listed through the new connection.
        EXPECT_EQ(pane.history().currentPath, folder);
        const auto& items = pane.items();
        EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                                [&](const FileItem& item) { return item.path == marker; }));
    }
}
