// The Connect to Server sheet offscreen with FTP servers, against vsftpd with a keyring of its own.
#include "ConnectToServerTest.h"
#include "Defaults.h"
#include "FTPDestination.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TEST_F(ConnectToServerTest, TheNewServerKindIsRemembered)
{
    open();
    chooseKind("ftp");
    // The choice is stored as soon as the kind is picked, before anything is connected or saved.
    EXPECT_EQ(Defaults::standard().integer(ConnectToServerViewController::kindDefaultsKey), 4);
    EXPECT_EQ(sheet->focusWidget(), field("ftpAddressField"));
    // The second sheet is built from nothing, so it can know the kind only from the defaults.
    delete sheet.data();
    open();
    EXPECT_EQ(child<QTabBar>("kindControl")->currentIndex(), tabOf("ftp"));
}

TEST_F(ConnectToServerTest, ChecksOfTheFTPFormShowTheirTextAndKeepTheForm)
{
    // Each row holds a kind, a step that spoils the filled-in form, and the text the refusal has
    // to show.
    expectEachCheckRefuses({
        {"ftp", [](auto& t) { t.type("ftpAddressField", ""); },
         "Enter the server’s address, such as ftp.example.com or nas.local:2121."},
    });
}

TEST_F(ConnectToServerTest, SavingAnFTPServerKeepsTheTrustedKeyOnlyForTheSameHostAndPort)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.destination = FTPDestination{QStringLiteral("ftp.lan"), std::nullopt, QStringLiteral("me"),
                                        FTPSecurity::explicitTLS, QStringLiteral("pinned")};
    SavedServerStore::shared().addIfNew(server);
    // Looks the server up again on each call and returns a copy, so every check sees what the last
    // save stored.
    const auto savedFTP = [] {
        return *SavedServerStore::shared().servers().at(0).destination.as<FTPDestination>();
    };

    open(server);
    EXPECT_EQ(field("ftpAddressField")->text(), "ftp.lan");
    popUp("ftpSecurityPopUp")->setCurrentIndex(2);
    EXPECT_TRUE(child<QLabel>("ftpHintLabel")->text().startsWith("Not encrypted"));
    press();
    EXPECT_EQ(savedFTP().security, FTPSecurity::none);
    // Only the encryption changed. Host and port are the same, so the trusted key still belongs to
    // this server.
    EXPECT_EQ(savedFTP().trustedPublicKeySHA256, "pinned");

    // Opened from the store, as the local server still holds the encryption from before the first
    // save.
    open(SavedServerStore::shared().servers().at(0));
    // The port goes from the default to 2121. Another server may answer there, so the key must not
    // be carried over.
    type("ftpAddressField", QStringLiteral("ftp.lan:2121"));
    press();
    EXPECT_EQ(savedFTP().port, 2121);
    EXPECT_EQ(savedFTP().trustedPublicKeySHA256, std::nullopt);
}

// MARK: FTPS through the sheet, against vsftpd with a self-signed certificate

TEST_F(ConnectToServerTest, AnFTPServerIsSavedWithTheCertificateKeyTrustedWhileConnecting)
{
    Testing::TestServerOptions options;
    options.environment = {QStringLiteral("PALLESK_VSFTPD_SELF_SIGNED=ftp.test")};
    const auto vsftpd = Testing::TestServer::start(QStringLiteral("vsftpd"), options);
    // Button 0 of the plain certificate question is Trust and Connect.
    scope.questions->buttons = {0};
    open();
    bool connected = false;
    sheet->onConnect = [&](const ServerConnection&) { connected = true; };
    chooseKind("ftp");
    type("ftpAddressField", QStringLiteral("127.0.0.1:%1").arg(vsftpd->port(0)));
    type("ftpUsernameField", user);
    type("ftpPasswordField", rightPassword);
    press();
    waitWhileConnecting();
    // The sheet may be gone by now, so its error text is read only while it exists.
    ASSERT_TRUE(connected) << (sheet ? error().toStdString() : std::string());
    // Trusting once is enough: the connection goes on with the accepted key and asks nothing more.
    ASSERT_EQ(scope.questions->asked.size(), 1);
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 1);
    const auto* saved = SavedServerStore::shared().servers()[0].destination.as<FTPDestination>();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->trustedPublicKeySHA256);
    // The password is looked up under the account of the saved destination, the name a later
    // connection will derive from it.
    EXPECT_EQ(storedSecret(FTPDestination::keyringService, saved->keychainAccount()), rightPassword);
}

} // namespace
