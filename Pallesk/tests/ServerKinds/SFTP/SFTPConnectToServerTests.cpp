// The Connect to Server sheet offscreen with SFTP servers: editing and duplicating, the preview of whom ssh
// connects as, the form's checks, and connecting against sshd with a keyring of its own.
#include "ConnectToServerTest.h"
#include "Defaults.h"
#include "QueuedCalls.h"
#include "SSHDestination.h"
#include "SSHTestSupport.h"
#include "SettledJobs.h"
#include "TransferJobTexts.h"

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

namespace {

// MARK: The form

TEST_F(ConnectToServerTest, EditingAndDuplicatingFillTheForm)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.name = QStringLiteral("Build box");
    server.destination = SSHDestination{QStringLiteral("build.lan"), QStringLiteral("me"), 2222, {}};
    server.icon = ServerIcon{QStringLiteral("cpu"), ServerIcon::Color::teal};
    server.downloadLimitInBytesPerSecond = 300000;
    server.webAddress = QStringLiteral("https://files.example.com");
    SavedServerStore::shared().addIfNew(server);

    for (const bool duplicate : {false, true}) {
        open(server, duplicate);
        EXPECT_EQ(child<QLabel>("titleLabel")->text(),
                  duplicate ? "Duplicate “Build box”" : "Edit “Build box”");
        EXPECT_EQ(child<QPushButton>("connectButton")->text(), "Save");
        EXPECT_FALSE(shows("addToSidebarCheckbox"));
        EXPECT_EQ(field("nameField")->text(), duplicate ? "Build box copy" : "Build box");
        EXPECT_EQ(sheet->focusWidget(), field("nameField"));
        EXPECT_EQ(popUp("serverField")->currentText(), "build.lan");
        EXPECT_EQ(field("portField")->text(), "2222");
        EXPECT_EQ(sheet->selectedIcon(), server.icon);
        EXPECT_TRUE(popUp("iconColorPopUp")->isEnabled());
        // Ten choices, "No Limit" and a separator, and the saved 300000 B/s added and selected.
        auto* download = popUp("downloadLimitPopUp");
        EXPECT_EQ(popUp("uploadLimitPopUp")->count(), 12);
        EXPECT_EQ(download->count(), 13);
        EXPECT_EQ(download->currentData().toLongLong(), 300000);
        EXPECT_EQ(download->currentText(), formatBytesPerSecond(300000));
        EXPECT_EQ(field("webAddressField")->text(), "https://files.example.com");
        // The kind changes while editing, but the new-server kind stays.
        chooseKind("smb");
        EXPECT_FALSE(Defaults::standard().integer(ConnectToServerViewController::kindDefaultsKey));
        delete sheet.data();
    }

    // A saved copy of an unchanged destination is refused and the sheet stays.
    open(server, true);
    press();
    EXPECT_EQ(error(),
              "A saved server already connects this way. Change the server, user, folder or bucket to "
              "save the copy.");
    ASSERT_TRUE(sheet);
    type("usernameField", QStringLiteral("other"));
    press();
    EXPECT_FALSE(sheet);
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 2);
    const SavedServer copy = SavedServerStore::shared().servers()[1];
    EXPECT_EQ(copy.name, "Build box copy");
    EXPECT_EQ(copy.downloadLimitInBytesPerSecond, 300000);
    EXPECT_EQ(copy.icon, server.icon);
}

TEST_F(ConnectToServerTest, TheSFTPPreviewRunsOnceAfterTyping)
{
    open();
    chooseKind("sftp");

    auto* label = child<QLabel>("resolvedLabel");
    QTest::keyClicks(popUp("serverField")->lineEdit(), QStringLiteral("nas"));
    QTest::keyClicks(field("usernameField"), QStringLiteral("me"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->text().isEmpty(); }, 30000));
    EXPECT_EQ(label->text(), "Connects as resolved@nas.lan:22");
    // Every evaluation the typing started (on the pool) has ended once it settled.
    ASSERT_TRUE(Testing::settleJobs());
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_EQ(evaluations, 1);
    // A host that ssh would take for an option empties the preview and runs nothing.
    popUp("serverField")->lineEdit()->clear();
    QTest::keyClicks(popUp("serverField")->lineEdit(), QStringLiteral("-oProxyCommand"));
    // The preview's timer fires in its own time and marks nothing when it runs nothing: its delay passes.
    QTest::qWait(300);
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(evaluations, 1);
}

// MARK: Checks

TEST_F(ConnectToServerTest, ChecksOfTheSFTPFormShowTheirTextAndKeepTheForm)
{
    struct Case {
        const char* kind;
        std::function<void(ConnectToServerTest&)> fill;
        const char* message;
    };
    const Case cases[]{
        {"sftp", [](auto& t) { t.type("portField", "0"); }, "The port must be a number between 1 and 65535."},
        {"sftp", [](auto& t) { t.type("portField", "65536"); },
         "The port must be a number between 1 and 65535."},
        {"sftp", [](auto& t) { t.type("portField", "22a"); },
         "The port must be a number between 1 and 65535."},
        {"sftp",
         [](auto& t) {
             t.popUp("serverField")->setEditText("-oProxyCommand=x");
             t.type("portField", "");
         },
         "Enter a server name, address, or ~/.ssh/config alias."},
    };
    open();
    for (const auto& c : cases) {
        chooseKind(c.kind);
        if (popUp("serverField")->currentText().isEmpty())
            popUp("serverField")->setEditText("nas.lan");
        c.fill(*this);
        press();
        EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.message;
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->isConnecting());
    }
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    // Changing the kind hides the line; Return in any field is Connect, also after the key-file button had
    // the focus.
    chooseKind("smb");
    EXPECT_EQ(error(), QString());
    chooseKind("sftp");
    popUp("serverField")->setEditText("nas.lan");
    type("portField", "22");
    type("webAddressField", "ftp://files.example.com");
    child<QPushButton>("chooseIdentityButton")->setFocus();
    QTest::keyClick(field("portField"), Qt::Key_Return);
    EXPECT_EQ(error(), "The web address should look like https://files.example.com.");
}

// MARK: SFTP through the sheet, against sshd

TEST_F(ConnectToServerTest, AnSFTPServerConnectsWithItsHostTrimmedAndIsSavedAsTyped)
{
    Testing::trustTestServer();
    const SSHDestination destination = Testing::keyDestination();
    open();
    std::optional<ServerConnection> connected;
    sheet->onConnect = [&](const ServerConnection& connection) { connected = connection; };
    chooseKind("sftp");
    popUp("serverField")->setEditText(" \t" + destination.host + "  ");
    type("usernameField", *destination.username);
    type("portField", QString::number(*destination.port));
    type("identityFileField", *destination.identityFile);
    chooseItem("downloadLimitPopUp", formatBytesPerSecond(1000000));
    type("webFolderField", QStringLiteral("/srv/www/"));
    press();
    waitWhileConnecting();
    ASSERT_TRUE(connected) << (sheet ? error().toStdString() : std::string());
    EXPECT_EQ(connected->provider->id(), destination.providerID());
    EXPECT_EQ(connected->path, connected->provider->homePath());
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 1);
    const SavedServer saved = SavedServerStore::shared().servers()[0];
    EXPECT_EQ(saved.destination, ServerDestination(destination));
    EXPECT_EQ(saved.downloadLimitInBytesPerSecond, 1000000);
    EXPECT_EQ(saved.uploadLimitInBytesPerSecond, std::nullopt);
    EXPECT_EQ(saved.webFolderPath, "/srv/www");
    EXPECT_EQ(saved.icon, std::nullopt);
}

} // namespace
