// The Connect to Server sheet offscreen with WebDAV servers: the form's checks, and connecting and saving
// against apache2 with a keyring of its own (gnome-keyring in a private D-Bus session, read back with
// secret-tool).
#include "BrowserSplitViewController.h"
#include "ConnectToServerTest.h"
#include "DualPaneViewController.h"
#include "PaneViewController.h"
#include "PlatformWords.h"
#include "QueuedCalls.h"
#include "ServerConnections.h"
#include "SettledJobs.h"
#include "WebDAVDestination.h"
#include "WebDAVServerKind.h"
#include "WindowCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace W = Pallesk::WindowCommands;

namespace {

// MARK: Checks

TEST_F(ConnectToServerTest, ChecksOfTheWebDAVFormShowTheirTextAndKeepTheForm)
{
    expectEachCheckRefuses({
        {"webdav", [](auto& t) { t.type("webdavAddressField", ""); },
         "Enter the server’s WebDAV address, such as cloud.example.com/remote.php/dav/files/you."},
    });
}

// MARK: Connecting and saving against apache2

class ConnectToWebDAVTest : public ConnectToServerTest {
protected:
    // The three members build on one another, so their order matters: the address needs the port
    // of the running server, and the account needs the address.
    std::unique_ptr<Testing::TestServer> apache = Testing::TestServer::start(QStringLiteral("apache2"));
    QString address = QStringLiteral("http://127.0.0.1:%1/basic/").arg(apache->port(0));
    QString account = "palleskpw@" + address;

    // Fills the form but doesn't press Connect, so a test can still change a field or stop the
    // server before it calls press().
    void fillWebDAV(const QString& password)
    {
        chooseKind("webdav");
        type("webdavAddressField", address);
        type("webdavUsernameField", user);
        type("webdavPasswordField", password);
    }
};

TEST_F(ConnectToWebDAVTest, ConnectingHandsOverTheProviderSavesTheServerAndKeepsThePassword)
{
    open();
    std::optional<ServerConnection> connected;
    // The sheet exists only after open(), so the callback is set here and not earlier. It writes
    // to a local of the test, which outlives the connection because the test waits for it to end.
    sheet->onConnect = [&](const ServerConnection& connection) { connected = connection; };
    fillWebDAV(rightPassword);
    // The spaces around the name are deliberate: the saved server is expected to keep the name as
    // typed.
    type("nameField", QStringLiteral(" Files "));
    press();
    // Checked before any events are processed: press() only starts the connection, and the
    // disabled button keeps a second one from being started meanwhile.
    EXPECT_TRUE(sheet->isConnecting());
    EXPECT_FALSE(child<QPushButton>("connectButton")->isEnabled());
    waitWhileConnecting();
    // An assertion and not an expectation, because the next line reads through the optional.
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->provider->id(), "webdav:" + account);
    EXPECT_FALSE(sheet);
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 1);
    EXPECT_EQ(SavedServerStore::shared().servers()[0].name, " Files ");
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, account), rightPassword);

    // Again with the same destination: it connects, and is not saved twice.
    open();
    // No name is typed this time, so the count staying at 1 shows that a duplicate is told by its
    // destination and not by its name.
    fillWebDAV(rightPassword);
    press();
    waitWhileConnecting();
    EXPECT_EQ(SavedServerStore::shared().servers().size(), 1);
}

TEST_F(ConnectToWebDAVTest, WithoutAddToSidebarNothingIsKept)
{
    open();
    bool connected = false;
    sheet->onConnect = [&](const ServerConnection&) { connected = true; };
    fillWebDAV(rightPassword);
    // The box governs only what is kept: the connection is still made and handed to onConnect,
    // while the server list and the keyring stay empty.
    child<QCheckBox>("addToSidebarCheckbox")->setChecked(false);
    press();
    waitWhileConnecting();
    EXPECT_TRUE(connected);
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    // nullopt stands for no item at all, which differs from an item holding an empty password.
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, account), std::nullopt);
}

TEST_F(ConnectToWebDAVTest, AWrongPasswordShowsTheRefusalAndStoresNothing)
{
    open();
    fillWebDAV(QStringLiteral("wrong"));
    press();
    waitWhileConnecting();
    // A refusal leaves the sheet open with what was typed, so the user can correct the password
    // and press Connect again.
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_EQ(field("webdavPasswordField")->text(), "wrong");
    EXPECT_EQ(field("webdavAddressField")->text(), address);
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    // Looks through the whole service and not just one account, so an item stored under an
    // unexpected account would be noticed too.
    EXPECT_EQ(itemsOf(WebDAVDestination::keyringService), QString());
}

TEST_F(ConnectToWebDAVTest, APeerKilledWhileConnectingShowsItsErrorAndTheSheetStaysEditable)
{
    open();
    fillWebDAV(rightPassword);
    // The server goes after the form is filled and before Connect, so the address is well formed
    // but nobody answers there. From here on apache is null and its port can't be asked for.
    apache.reset();
    press();
    waitWhileConnecting();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_TRUE(child<QTabBar>("kindControl")->isEnabled());
}

TEST_F(ConnectToWebDAVTest, CancelWhileConnectingClosesAtOnceAndKeepsNothing)
{
    // The server asks for a password that the script leaves open, so the connection is still running.
    scope.questions->leaveOpen = true;
    open();
    bool connected = false;
    sheet->onConnect = [&](const ServerConnection&) { connected = true; };
    // With an empty password field the connection has to ask, which is what holds it open for the
    // cancel.
    fillWebDAV(QString());
    press();
    // Cancel must come while the question is open. Pressed earlier, it would test a connection
    // that had not got that far.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scope.questions->passwordsAsked.isEmpty(); }, 30000));
    child<QPushButton>("cancelButton")->click();
    settle();
    EXPECT_FALSE(sheet);
    // The connection's work (on the pool) has ended with the withdrawn question and landed once the pool
    // settled.
    ASSERT_TRUE(Testing::settleJobs());
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_FALSE(connected);
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    EXPECT_EQ(itemsOf(WebDAVDestination::keyringService), QString());
}

TEST_F(ConnectToWebDAVTest, SavingAnEditCarriesThePasswordOnlyToTheSameServer)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.destination = *WebDAVDestination::parse(address, user);
    SavedServerStore::shared().addIfNew(server);
    // Puts the password in the keyring directly, under the account of the unedited server, so that
    // the edits below have something to carry over.
    WebDAVServerKind::passwordStore().save(rightPassword, account, QStringLiteral("x"));

    open(server);
    // The placeholder changes once the stored password has been found, which takes a moment. The
    // password field itself stays empty, and the test never types into it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return field("webdavPasswordField")->placeholderText() ==
                   "Saved in your " + PlatformWords::keyring() + " — type to replace";
        },
        10000));
    // Only the user name changes, so the host and port are still those the password was saved for,
    // and it is expected under the new account as well.
    type("webdavUsernameField", QStringLiteral("other"));
    press();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, "other@" + address), rightPassword);
    // Save connects nothing.
    EXPECT_FALSE(ServerConnections::shared().provider("webdav:other@" + address));

    // Read back from the store because the first edit changed the user name to other; the local
    // copy still holds the old one.
    server = SavedServerStore::shared().servers()[0];
    open(server);
    // localhost reaches the same apache, but its host is written differently from 127.0.0.1. That
    // counts as another server, so the password must not follow.
    const QString elsewhere = QStringLiteral("http://localhost:%1/basic/").arg(apache->port(0));
    type("webdavAddressField", elsewhere);
    press();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, "other@" + elsewhere), std::nullopt);
}

TEST_F(ConnectToWebDAVTest, TheConnectToServerCommandOpensWhatTheSheetConnectsInTheActivePane)
{
    auto* browser = new BrowserSplitViewController(&window);
    browser->show();
    CommandItem item;
    item.id = W::connectToServer;
    EXPECT_TRUE(browser->validateCommand(item));
    browser->performCommand({W::connectToServer});
    // The command makes the sheet itself, so it is looked up among the window's children and put
    // into the fixture's member, which the form helpers work on.
    sheet = window.findChild<ConnectToServerViewController*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    fillWebDAV(rightPassword);
    press();
    waitWhileConnecting();
    EXPECT_FALSE(sheet);
    auto* pane = browser->dualPaneViewController()->activePane();
    // The pane takes the provider once its first listing arrives.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pane->provider() && pane->provider()->id() == "webdav:" + account; }, 30000));

    // Edit and Duplicate of a saved server open the sheet filled from it.
    const SavedServer saved = SavedServerStore::shared().servers().at(0);
    // The first sheet has closed by now, so the lookup on the next line can only find the one this
    // command opens.
    browser->performCommand({W::duplicateSavedServer, QVariant::fromValue(saved.id)});
    sheet = window.findChild<ConnectToServerViewController*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isDuplicating());
    // The sheet is given the saved server unchanged, its id included; isDuplicating() is what
    // tells this from an edit.
    EXPECT_EQ(sheet->editedServer(), saved);
}

} // namespace
