// Saved servers connecting into panes, restoring tabs, sharing a connection, failing, and disconnecting,
// through the connector with a WebDAV server on the test apache.
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "Error.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PresentModules.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"
#include "ServerConnector.h"
#include "TestServer.h"
#include "WebDAVDestination.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Pallesk;

namespace {

// A saved WebDAV server on the test apache (anonymous), connected through the connector and shown in panes.
class ServerModulesTest : public ::testing::Test {
protected:
    // Started before the server below is built, because its address contains the port.
    std::unique_ptr<Testing::TestServer> apache = Testing::TestServer::start(QStringLiteral("apache2"));
    SavedServer server{
        QUuid::createUuid(), QStringLiteral("Box"),
        *WebDAVDestination::parse(QStringLiteral("http://127.0.0.1:%1/").arg(apache->port(0)), std::nullopt)};

    void SetUp() override
    {
        // The tabs and locations of both sides are kept in the standard defaults, which outlast a
        // test. Clearing them keeps new panes from restoring what another test saved.
        for (const char* key : {"PaneTabs.left", "PaneTabs.right", "PaneLocation.left", "PaneLocation.right"})
            Defaults::standard().remove(QString::fromLatin1(key));
        registerPresentModules();
        // The server's root is the dav folder, so this folder is /pub/docs to a pane.
        ASSERT_TRUE(QDir().mkpath(apache->filePath(QStringLiteral("dav/pub/docs"))));
        SavedServerStore::shared().addIfNew(server);
    }

    // The shared store lives on after the fixture, so the server is taken out again for the next
    // test.
    void TearDown() override { SavedServerStore::shared().remove(server); }

    // Turns the connector's callback into a plain return value by running the event loop until the
    // answer arrives, for up to 30 seconds. It has to be called on the thread that runs that loop.
    JobResult<ServerConnection> connect(const SavedServer& saved)
    {
        std::optional<JobResult<ServerConnection>> answer;
        ServerConnector::connect(saved, nullptr, false, &receiver,
                                 [&](JobResult<ServerConnection>& result) { answer = std::move(result); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
        return std::move(*answer);
    }

    QObject receiver;
};

TEST_F(ServerModulesTest, ASavedServerConnectsAndRestoresASavedTab)
{
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    const auto provider = connection.get().provider;
    EXPECT_EQ(provider->id(), server.providerID());
    EXPECT_EQ(provider->displayName(), "Box");
    EXPECT_EQ(connection.get().path, "/");
    // Its addresses are http ones; the module still knows the provider as its own.
    EXPECT_EQ(serverKind(*provider), "webdav");

    PaneLocation location;
    location.path = QStringLiteral("/pub/docs");
    // The id of the saved server is what ties the tab to it; the path alone would not say which
    // server it belongs to.
    location.savedServerID = server.id;
    // Saved before the panes are made, since they restore their tabs from this state. The 0
    // selects the only tab.
    saveTabsState(PaneTabsState{{location}, 0}, PaneSide::left);
    QMainWindow window;
    // The window takes ownership when this becomes its central widget, so nothing deletes it here.
    auto* dualPane = new DualPaneViewController;
    window.setCentralWidget(dualPane);
    window.show();

    auto* pane = dualPane->leftTabs()->panes().first();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pane->provider() && pane->provider()->id() == provider->id(); }, 30000));
    EXPECT_EQ(pane->history().currentPath, "/pub/docs");
    // The window restored the tab on the connection that was already open.
    EXPECT_EQ(pane->provider(), provider);
}

// Connecting to a server that is already open gives the same provider again. The third request is
// cancelled, and it must not take down the connection the others use.
TEST_F(ServerModulesTest, AnOpenConnectionIsSharedAndACancelledReuseEndsNothing)
{
    auto first = connect(server);
    ASSERT_TRUE(first.hasValue());
    const auto provider = first.get().provider;
    auto second = connect(server);
    ASSERT_TRUE(second.hasValue());
    EXPECT_EQ(second.get().provider, provider);

    std::optional<JobResult<ServerConnection>> answer;
    // Cancelled in the same statement, before the event loop runs again. The callback is still
    // called, with a cancelled result, so the wait below ends.
    ServerConnector::connect(server, nullptr, true, &receiver, [&](JobResult<ServerConnection>& result) {
        answer = std::move(result);
    }).cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_TRUE(answer->isCancelled());
    // Lets work left over from the cancel finish first; a connection ended late would otherwise go
    // unnoticed.
    Testing::settle();
    EXPECT_EQ(ServerConnections::shared().provider(server.providerID()), provider);
}

TEST_F(ServerModulesTest, AFailedConnectionShowsItsErrorAndKeepsTheSavedServers)
{
    const auto before = SavedServerStore::shared().servers();
    // Kills the process but keeps the object, so the saved address stays the same and only the
    // peer is gone.
    apache->kill();
    auto connection = connect(server);
    ASSERT_FALSE(connection.hasValue());
    // A failure and a cancel both come without a value. This one must count as a failure with a
    // text, because a cancel is not shown to the user.
    EXPECT_FALSE(connection.isCancelled());
    EXPECT_FALSE(connection.errorText().isEmpty());
    EXPECT_EQ(SavedServerStore::shared().servers(), before);
    // A provider that belongs to none of the registered modules has no kind, and the answer is
    // nullopt.
    EXPECT_EQ(serverKind(Testing::EmptyRemoteProvider(QStringLiteral("x"), QStringLiteral("X"))),
              std::nullopt);
}

TEST_F(ServerModulesTest, AKindWhoseModuleIsAbsentCantBeConnected)
{
    // The module is registered under four schemes, and all of them are removed so that none is
    // left to find it by.
    for (const char* scheme : {"webdav", "webdavs", "dav", "davs"})
        ServerModules::remove(QString::fromLatin1(scheme));
    auto connection = connect(server);
    // The modules are put back before the first assertion, because a failing ASSERT leaves the
    // test at once and would leave later tests without them.
    registerPresentModules();
    ASSERT_FALSE(connection.hasValue());
    EXPECT_EQ(connection.errorText(),
              "“Box” can’t be connected: this version has no server connections of its kind.");
}

// Both windows show a pane on one connection, and the disconnect is asked of the first window
// only. The panes of both must still end up in the local home folder.
TEST_F(ServerModulesTest, DisconnectMovesThePanesOfEveryWindowFirst)
{
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue());
    const auto provider = connection.get().provider;
    QMainWindow windows[2];
    DualPaneViewController* dualPanes[2];
    QList<PaneViewController*> serverPanes;
    for (int index = 0; index < 2; ++index) {
        dualPanes[index] = new DualPaneViewController;
        windows[index].setCentralWidget(dualPanes[index]);
        windows[index].show();
        // Built straight on the open provider, so no second connection is made. It goes in at
        // index 1, after the tab that is already on the right side.
        serverPanes.append(new PaneViewController(provider, "/pub", FileViewMode::list));
        dualPanes[index]->rightTabs()->insertPane(serverPanes.last(), 1, false);
    }
    Testing::settle();

    dualPanes[0]->disconnect(provider);

    // The connection leaves the shared list some time after the call, so this is waited for and
    // not checked at once.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ServerConnections::shared().provider(server.providerID()); }, 30000));
    for (auto* pane : serverPanes) {
        // Each pane changes over in its own time and is polled; only then is its path worth
        // comparing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane->provider()->isLocal(); }, 30000));
        EXPECT_EQ(pane->history().currentPath.toStdString(), QDir::homePath().toStdString());
    }
}

} // namespace
