// The pane's web-address commands on a WebDAV server of apache2: the saved web folder maps server paths to
// the web address.
#include "PaneServerActions.h"

#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "PresentModules.h"
#include "SavedServerStore.h"
#include "TemporaryFolder.h"
#include "TestPaneHost.h"
#include "WebDAVDestination.h"
#include "WebDAVTestServer.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The name is whatever follows the last slash, so /var/www/a b/c.txt gives c.txt. A path that ends
// in a slash would give an empty name.
FileItem fileItem(const QString& path, bool isDirectory = false)
{
    FileItem item;
    item.path = path;
    item.name = path.section(u'/', -1);
    item.isDirectory = isDirectory;
    return item;
}

TEST(ServerActionWebAddresses, TheSavedWebFolderMapsServerPathsToTheWebAddress)
{
    registerPresentModules();
    const auto webDAV = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous);
    const TemporaryFolder folder;
    // The settings live in the temporary folder, so this store is separate from the shared one.
    // The folder is declared first and so is removed last, after the store and its defaults.
    Defaults defaults{folder.filePath("settings.json")};
    SavedServerStore servers{defaults};
    TestPaneHost pane(webDAV, "/");
    pane.showInWindow();
    QList<QUrl> opened;
    PaneServerActions::Services services;
    services.servers = &servers;
    // Collects the addresses instead of opening a browser, so their number and order can be
    // checked.
    services.openURL = [&](const QUrl& url) { opened.append(url); };
    PaneServerActions actions(pane, services);
    QList<FileItem> items{fileItem("/var/www/a b/c.txt"), fileItem("/etc/hosts")};
    pane.setItems(items);
    pane.selectRows({0, 1});
    EXPECT_FALSE(actions.canOpenWebURL()) << "no web address is saved";

    SavedServer server;
    server.id = QUuid::createUuid();
    server.destination = *WebDAVDestination::parse(webDAVAddress(webDAVServer(), WebDAVRealm::anonymous), {});
    server.webAddress = "https://www.example.com";
    server.webFolderPath = "/var/www";
    // The saved server applies to the pane only if its provider id is that of the pane's
    // connection, so this is settled before the commands are tried.
    ASSERT_EQ(server.providerID(), webDAV->id());
    ASSERT_TRUE(servers.add(server, QUuid()));
    EXPECT_TRUE(actions.canOpenWebURL());
    // Known text goes in first, so a copy that did nothing would show up as before.
    QGuiApplication::clipboard()->setText("before");
    actions.copyWebURL();
    // /var/www is cut from /var/www/a b/c.txt and the rest is appended to the web address, with
    // the space written as %20. /etc/hosts lies outside the web folder and adds no line.
    EXPECT_EQ(clipboardText(), "https://www.example.com/a%20b/c.txt") << "the item outside is left out";
    pane.selectRows({1});
    EXPECT_FALSE(actions.canOpenWebURL());

    // Twelve files follow the two first items and take rows 2 to 13. Opening stops after ten, so
    // 0.html to 9.html open, and 10.html and 11.html don't.
    for (int index = 0; index < 12; ++index)
        items.append(fileItem(QStringLiteral("/var/www/%1.html").arg(index)));
    pane.setItems(items);
    QList<int> rows;
    for (int row = 2; row < items.size(); ++row)
        rows.append(row);
    pane.selectRows(rows);
    actions.openInBrowser();
    ASSERT_EQ(opened.size(), 10);
    EXPECT_EQ(opened.first(), QUrl("https://www.example.com/0.html"));
    EXPECT_EQ(opened.last(), QUrl("https://www.example.com/9.html"));
}

} // namespace
