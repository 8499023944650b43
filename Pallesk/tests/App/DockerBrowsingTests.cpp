#include "BrowserSplitViewController.h"
#include "Defaults.h"
#include "DockerBrowsing.h"
#include "DockerFileSystemProvider.h"
#include "DualPaneViewController.h"
#include "Error.h"
#include "PaneController.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "SidebarViewController.h"
#include "TestServer.h"
#include "UnixSocketTransport.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const standIn = addTestServerEnvironment(
    QStringLiteral(PALLESK_DOCKER_TEST_SERVERS "/docker-standin.sh"), {.startsWhenFirstUsed = true});

void forgetWindowState()
{
    for (const char* key : {"PaneTabs.left", "PaneTabs.right", "BrowserSplit", "DualPane"})
        Defaults::standard().remove(QString::fromLatin1(key));
}

// The stand-in's socket, with every silence cut to a second: an engine that says nothing fails as soon.
class QuickTransport final : public DockerTransport {
public:
    explicit QuickTransport(const QString& socket) : m_transport(standIn->server().filePath(socket)) {}
    DockerResponse send(const QString& method, const QString& path, std::chrono::seconds) const override
    {
        return m_transport.send(method, path, std::chrono::seconds(1));
    }

private:
    UnixSocketTransport m_transport;
};

std::optional<DockerEngine> engineAt(const QString& socket)
{
    return DockerEngine::connect(std::make_shared<QuickTransport>(socket));
}

// Clicks a row of the sidebar's Docker section as a user does, once the probe has shown the section, the
// button held (for the application too) from the press to the release. A click that activates the
// application reloads the sidebar between its press and its release.
bool clickDockerRow(SidebarViewController& sidebar, const QString& title, bool activates)
{
    const auto section = [&] { return sidebar.itemFor(QStringLiteral("Docker")); };
    if (!QTest::qWaitFor([&] { return section() && !sidebar.isReloading(); }, 30000))
        return false;
    for (int row = 0; row < section()->childCount(); ++row) {
        auto* item = section()->child(row);
        if (item->text(0) != title)
            continue;
        auto* outline = sidebar.outlineView();
        outline->scrollToItem(item);
        const QPoint centre = outline->visualItemRect(item).center();
        pressLeftButton(outline->viewport(), centre);
        if (activates) {
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            if (!QTest::qWaitFor([&] { return !sidebar.isReloading(); }, 30000)) {
                releaseLeftButton(outline->viewport(), centre);
                return false;
            }
        }
        releaseLeftButton(outline->viewport(), centre);
        return true;
    }
    return false;
}

enum class Start { elsewhere, otherPaneOnDocker, activePaneOnDocker };

// A window whose active pane shows its first folder, or whose active or other pane shows the Docker root
// over the engine (which lists without asking it); a click on the Containers row fails with "Docker didn’t
// answer." shown on the window, and the active pane keeps its folder.
void expectFailedRowShown(const QString& socket, Start start, bool activates)
{
    const std::string label =
        socket.toStdString() + " " + std::to_string(int(start)) + (activates ? " activating" : "");
    forgetWindowState();
    installDockerBrowsing([socket] { return engineAt(socket); });
    QMainWindow window;
    auto* browser = new BrowserSplitViewController;
    window.setCentralWidget(browser);
    window.resize(1200, 800);
    window.show();
    auto* dualPane = browser->dualPaneViewController();
    auto* pane = dualPane->activePane();
    if (start != Start::elsewhere) {
        const auto engine = engineAt(socket);
        ASSERT_TRUE(engine) << label;
        auto* shown = start == Start::activePaneOnDocker
                          ? pane
                          : dualPane->otherTabs(dualPane->activeTabs())->selectedPane();
        shown->openLocation(std::make_shared<DockerFileSystemProvider>(*engine), QStringLiteral("/"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return shown->history().currentPath == u"/" &&
                       std::dynamic_pointer_cast<DockerFileSystemProvider>(shown->provider());
            },
            10000))
            << label;
    }
    const auto provider = pane->provider();
    const QString path = pane->history().currentPath;
    ASSERT_TRUE(clickDockerRow(*browser->sidebarViewController(), QStringLiteral("Containers"), activates))
        << label;
    QMessageBox* alert = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (alert = shownAlert(&window)) != nullptr; }, 15000)) << label;
    if (alert) {
        EXPECT_EQ(alert->text(), QStringLiteral("Docker didn’t answer.")) << label;
        answer(alert, QStringLiteral("OK"));
    }
    EXPECT_EQ(pane->provider(), provider) << label;
    EXPECT_EQ(pane->history().currentPath, path) << label;
}

} // namespace

// The private home holds no engine socket and the test machine runs no system engine: choosing a Docker row
// looks for one, finds none and tells the pane it was chosen in, which keeps its folder.
TEST(DockerBrowsing, ARowWithoutAnEngineTellsThePaneDockerIsNotRunning)
{
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    forgetWindowState();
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

// An engine that answers its ping and then fails the listing (the connection closed, a bad status line, a
// short chunk, silence): a click on a Docker row shows "Docker didn’t answer." on the window, whichever way
// the row reaches the engine (located anew, the other pane's, the active pane's own) and also when the
// click is the one that activates the application.
TEST(DockerBrowsing, AFailedListingFromARowIsShownOnTheWindow)
{
    for (const auto& socket : {QStringLiteral("closes.sock"), QStringLiteral("bad-status.sock"),
                               QStringLiteral("short-chunk.sock"), QStringLiteral("silent.sock")}) {
        for (const auto start : {Start::elsewhere, Start::otherPaneOnDocker, Start::activePaneOnDocker}) {
            for (const bool activates : {false, true})
                expectFailedRowShown(socket, start, activates);
        }
    }
}
