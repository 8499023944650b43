// Connecting saved FTP servers against vsftpd on 127.0.0.1, with a real keyring.
#include "FTPDestination.h"
#include "FTPServerKind.h"
#include "NotificationCenter.h"
#include "ServerConnectorTest.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// MARK: FTPS, vsftpd with a self-signed certificate

class FTPConnectTest : public ServerConnectorTest {
protected:
    // Declared before destination, whose initializer reads the port of the running server. Members
    // are set up in the order of their declaration.
    std::unique_ptr<Testing::TestServer> vsftpd = start();
    FTPDestination destination{
        Testing::TestServer::host(), int(vsftpd->port(0)), user, FTPSecurity::explicitTLS, {}};

    static std::unique_ptr<Testing::TestServer> start()
    {
        Testing::TestServerOptions options;
        options.environment = {QStringLiteral("PALLESK_VSFTPD_SELF_SIGNED=ftp.test")};
        return Testing::TestServer::start(QStringLiteral("vsftpd"), options);
    }
};

TEST_F(FTPConnectTest, ATrustedCertificateIsPinnedInTheSavedServerAndAChangedOneIsAskedAboutCritically)
{
    // With the password already in the keyring, the certificate is the only thing left to ask
    // about.
    storeSecret(FTPDestination::keyringService, destination.keychainAccount(), rightPassword);
    const auto server = save(destination);
    int changes = 0;
    QObject counting; // the count ends with the body, before the fixture's tear-down saves again
    NotificationCenter::shared().observe(Notifications::savedServersDidChange, &counting,
                                         [&](const Notification&) { ++changes; });
    questions.buttons = {0};
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    ASSERT_EQ(questions.asked.size(), 1);
    const auto& question = questions.asked[0];
    EXPECT_FALSE(question.isCritical);
    EXPECT_EQ(question.messageText, "Do you trust the certificate of “127.0.0.1”?");
    EXPECT_TRUE(
        question.informativeText.startsWith("This computer doesn’t trust it, which is common for NAS"));
    EXPECT_TRUE(question.informativeText.contains("It’s issued to “ftp.test”. It expires on "));
    EXPECT_EQ(question.buttons, (QStringList{"Trust and Connect", "Cancel"}));
    EXPECT_EQ(question.defaultButton, 0);
    // Read from the store again, as the local server is the value from before the connection and
    // has no key in it.
    const auto afterTrust = *SavedServerStore::shared().server(server.id);
    const auto* pinned = afterTrust.destination.as<FTPDestination>();
    ASSERT_TRUE(pinned && pinned->trustedPublicKeySHA256);
    // Storing the key is a single change, so observers hear of it once.
    EXPECT_EQ(changes, 1);
    // The password item stays: its account has no key in it.
    EXPECT_EQ(storedSecret(FTPDestination::keyringService, destination.keychainAccount()), rightPassword);

    // Another certificate under the pin: the critical question, Cancel first and default; Cancel keeps the
    // pin.
    connection = JobResult<ServerConnection>::failure(std::make_exception_ptr(CancellationError()));
    const auto before = *SavedServerStore::shared().server(server.id);
    SavedServer changed = before;
    FTPDestination otherPin = *pinned;
    // The test server keeps its certificate. Replacing the saved key instead has the same effect,
    // as the two no longer agree.
    otherPin.trustedPublicKeySHA256 = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    changed.destination = otherPin;
    SavedServerStore::shared().update(changed);
    questions.asked.clear();
    // The same index as above now means the opposite: the critical question has Cancel as button
    // 0, the plain one has Trust and Connect there.
    questions.buttons = {0};
    auto declined = connect(changed);
    // Declining counts as a cancellation, which callers can tell apart from a connection that
    // failed.
    EXPECT_TRUE(declined.isCancelled()) << declined.errorText().toStdString();
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked[0].isCritical);
    EXPECT_EQ(questions.asked[0].messageText, "The certificate of “127.0.0.1” has changed");
    EXPECT_EQ(questions.asked[0].buttons, (QStringList{"Cancel", "Trust and Connect"}));
    EXPECT_EQ(questions.asked[0].defaultButton, 0);
    // Neither dropped nor replaced by the key the server showed, so the next connection asks
    // critically again.
    EXPECT_EQ(SavedServerStore::shared().server(server.id)->destination, ServerDestination(otherPin));
}

TEST_F(FTPConnectTest, AWrongPasswordReadsAsTheRefusalAndStoresNothing)
{
    FTPDestination plain = destination;
    // Without encryption there is no certificate to ask about, and the refused password is the
    // only thing that can end this connection.
    plain.security = FTPSecurity::none;
    // Calls connectFTP directly, so the wrong password is handed over as an argument and the
    // keyring isn't read for it. The call waits for the server, so it runs on a thread of its own,
    // and its error comes back in the result.
    auto refused = onThread([&] {
        return FTPServerKind::connectFTP(plain, QStringLiteral("wrong"), std::nullopt, scope.questions,
                                         nullptr)
            .provider;
    });
    ASSERT_FALSE(refused.hasValue());
    EXPECT_TRUE(refused.errorText().startsWith("“127.0.0.1” didn’t accept the user name and password."));
    // The refusal is reported at once, without asking for another password.
    EXPECT_TRUE(questions.passwordsAsked.isEmpty());
    // A password the server refused must not reach the keyring, or later connections would pick it
    // up from there.
    EXPECT_EQ(storedSecret(FTPDestination::keyringService, plain.keychainAccount()), std::nullopt);
}

} // namespace
