#include "Defaults.h"
#include "DualPaneViewController.h"
#include "Error.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PresentModules.h"
#include "SavedServerStore.h"
#include "ServerConnector.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Pallesk;

namespace {

const QString testScheme = QStringLiteral("pallesk-test");

// A server of the test module: its address has the module's scheme.
class TestServerProvider : public Testing::EmptyRemoteProvider {
public:
    TestServerProvider() : EmptyRemoteProvider(QStringLiteral("pallesk-test:box"), QStringLiteral("Box")) {}
    std::optional<QUrl> url(const QString& path) const override
    {
        return QUrl(QStringLiteral("pallesk-test://box") + path);
    }
};

class ServerModulesTest : public ::testing::Test {
protected:
    std::atomic<int> connects = 0;
    QUrl connectedAddress;
    SavedServer server{QUuid::createUuid(), QStringLiteral("Box"), QStringLiteral("pallesk-test:box"),
                       QStringLiteral("box"), QUrl(QStringLiteral("pallesk-test://me@box/pub"))};

    void SetUp() override
    {
        for (const char* key : {"PaneTabs.left", "PaneTabs.right", "PaneLocation.left", "PaneLocation.right"})
            Defaults::standard().remove(QString::fromLatin1(key));
        ServerModules::add(
            {testScheme, ServerKind::ftp, [this](const QUrl& address, bool) {
                 ++connects;
                 connectedAddress = address;
                 return ServerConnection{std::make_shared<TestServerProvider>(), address.path()};
             }});
        SavedServerStore::shared().setServers({server});
    }

    void TearDown() override
    {
        ServerModules::remove(testScheme);
        SavedServerStore::shared().setServers({});
    }

    JobResult<ServerConnection> connect(const SavedServer& saved)
    {
        std::optional<JobResult<ServerConnection>> answer;
        ServerConnector::connect(saved, nullptr, false, &receiver,
                                 [&](JobResult<ServerConnection>& result) { answer = std::move(result); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        return std::move(*answer);
    }

    QObject receiver;
};

TEST_F(ServerModulesTest, ARegisteredSchemeConnectsAndRestoresASavedTab)
{
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue());
    const auto provider = connection.get().provider;
    EXPECT_EQ(connectedAddress, server.url);
    EXPECT_EQ(connection.get().path, "/pub");
    EXPECT_EQ(serverKind(*provider), ServerKind::ftp);
    EXPECT_EQ(ServerModules::module(QStringLiteral("PALLESK-TEST"))->kind, ServerKind::ftp);

    PaneLocation location;
    location.path = QStringLiteral("/pub/docs");
    location.savedServerID = server.id;
    saveTabsState(PaneTabsState{{location}, 0}, PaneSide::left);
    QMainWindow window;
    auto* dualPane = new DualPaneViewController;
    window.setCentralWidget(dualPane);
    window.show();

    auto* pane = dualPane->leftTabs()->panes().first();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pane->provider() && pane->provider()->id() == provider->id(); }, 5000));
    EXPECT_EQ(pane->history().currentPath, "/pub/docs");
    // The window restored the tab on the connection that was already open.
    EXPECT_EQ(pane->provider(), provider);
    EXPECT_EQ(connects, 1);
}

TEST_F(ServerModulesTest, AnOpenConnectionIsSharedAndACancelledReuseEndsNothing)
{
    auto first = connect(server);
    ASSERT_TRUE(first.hasValue());
    const auto provider = std::static_pointer_cast<TestServerProvider>(first.get().provider);
    auto second = connect(server);
    ASSERT_TRUE(second.hasValue());
    EXPECT_EQ(second.get().provider, provider);
    EXPECT_EQ(connects, 1);

    std::optional<JobResult<ServerConnection>> answer;
    ServerConnector::connect(server, nullptr, true, &receiver, [&](JobResult<ServerConnection>& result) {
        answer = std::move(result);
    }).cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(answer->isCancelled());
    Testing::settle();
    EXPECT_EQ(provider->disconnections, 0);
}

TEST_F(ServerModulesTest, AServerOfAnUnregisteredSchemeCantBeConnected)
{
    SavedServer elsewhere = server;
    elsewhere.providerID = QStringLiteral("nowhere:box");
    elsewhere.url = QUrl(QStringLiteral("nowhere://box/"));
    auto connection = connect(elsewhere);
    ASSERT_FALSE(connection.hasValue());
    EXPECT_EQ(errorDescription(connection.error()),
              "“Box” can’t be connected: this version has no server connections.");
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(serverKind(Testing::EmptyRemoteProvider(QStringLiteral("x"), QStringLiteral("X"))),
              std::nullopt);
}

TEST_F(ServerModulesTest, DisconnectMovesThePanesOfEveryWindowFirst)
{
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue());
    const auto provider = std::static_pointer_cast<TestServerProvider>(connection.get().provider);
    QMainWindow windows[2];
    DualPaneViewController* dualPanes[2];
    QList<PaneViewController*> serverPanes;
    for (int index = 0; index < 2; ++index) {
        dualPanes[index] = new DualPaneViewController;
        windows[index].setCentralWidget(dualPanes[index]);
        windows[index].show();
        serverPanes.append(new PaneViewController(provider, "/pub", FileViewMode::list));
        dualPanes[index]->rightTabs()->insertPane(serverPanes.last(), 1, false);
    }
    Testing::settle();

    dualPanes[0]->disconnect(provider);

    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->disconnections == 1; }, 5000));
    for (auto* pane : serverPanes) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane->provider()->isLocal(); }, 5000));
        EXPECT_EQ(pane->history().currentPath.toStdString(), QDir::homePath().toStdString());
    }
}

TEST(PresentModulesTest, TheGeneratedListHoldsTheModuleFoldersPresent)
{
    QStringList folders;
    const QDir root(QStringLiteral(PALLESK_SOURCE_DIR));
    for (const QString& name : root.entryList({QStringLiteral("Pallesk*")}, QDir::Dirs, QDir::Name)) {
        if (name != "Pallesk" && name != "PalleskCore" && name != "PalleskPlatform" &&
            root.exists(name + QStringLiteral("/CMakeLists.txt")))
            folders.append(name);
    }
    EXPECT_EQ(presentModuleNames(), folders);
}

} // namespace
