// Connecting saved SFTP servers against the test sshd: the host-key question, trusting and declining, a
// changed host key, and connecting again after the server dropped the connection.
#include "PresentModules.h"
#include "SFTPConnectionError.h"
#include "SSHDestination.h"
#include "SSHTestSupport.h"
#include "SavedServerStore.h"
#include "ScriptedQuestions.h"
#include "ServerConnections.h"
#include "ServerConnector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::sshServer;

namespace {

// A file that is missing or can't be opened reads as empty, so compare against content known not
// to be empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fingerprint as ssh-keygen -lf prints it: "256 SHA256:… comment (ED25519)".
QString keygenFingerprint(const QString& publicKeyPath)
{
    // Parts are counted from 0, so section 1 of "256 SHA256:… comment (ED25519)" is the
    // fingerprint. If ssh-keygen prints nothing the result is empty, which the caller's check for
    // "SHA256:" catches.
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-lf"), publicKeyPath});
    EXPECT_TRUE(keygen.waitForFinished(10000));
    return QString::fromUtf8(keygen.readAllStandardOutput()).section(u' ', 1, 1);
}

class ServerConnectorSSHTest : public ::testing::Test {
protected:
    // Declared before the reference to its questions, since members are set up in this order.
    Testing::ScriptedQuestionsScope scope;
    Testing::ScriptedQuestions& questions = *scope.questions;
    QObject receiver;
    SavedServer server{QUuid::createUuid(), {}, Testing::keyDestination()};

    void SetUp() override
    {
        registerPresentModules();
        // Without recorded hosts every test starts as a first contact. A test that needs a known
        // key has to record it after this.
        QFile::remove(SSHDestination::knownHostsPath());
    }

    // Turns the connector's callback into a return value. The wait runs the event loop, which the
    // callback needs to arrive, for up to a minute.
    JobResult<ServerConnection> connect()
    {
        std::optional<JobResult<ServerConnection>> answer;
        ServerConnector::connect(server, nullptr, true, &receiver,
                                 [&](JobResult<ServerConnection>& result) { answer = std::move(result); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
        return std::move(*answer);
    }
};

TEST_F(ServerConnectorSSHTest, AnUnknownHostKeyIsShownTrustedAndConnected)
{
    // The number is the place of the button to press: 0 is "Trust and Connect", 1 is "Cancel".
    questions.buttons = {0};
    auto connection = connect();
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    EXPECT_EQ(connection.get().provider->id(), server.providerID());
    EXPECT_EQ(serverKind(*connection.get().provider), "sftp");
    ASSERT_EQ(questions.asked.size(), 1);
    const auto& question = questions.asked[0];
    EXPECT_EQ(question.messageText, "Do you trust “127.0.0.1”?");
    // Worked out by ssh-keygen from the server's own key file, so the text in the question is
    // checked against an independent source.
    const QString fingerprint = keygenFingerprint(sshServer().filePath(QStringLiteral("host_ed25519.pub")));
    ASSERT_TRUE(fingerprint.startsWith("SHA256:"));
    EXPECT_EQ(question.informativeText,
              "Pallesk is connecting to this server for the first time. Its ED25519 key fingerprint is:\n\n" +
                  fingerprint +
                  "\n\nIf you’re not sure this is right, check it with the server’s administrator before you "
                  "connect.");
    EXPECT_EQ(question.buttons, (QStringList{"Trust and Connect", "Cancel"}));
    EXPECT_EQ(question.defaultButton, 0);
    // A public key file reads "type key comment", and only the key is compared: a known-hosts line
    // starts with the host, so the whole line would not match.
    EXPECT_TRUE(
        readFile(SSHDestination::knownHostsPath())
            .contains(readFile(sshServer().filePath(QStringLiteral("host_ed25519.pub"))).split(' ').at(1)));
}

TEST_F(ServerConnectorSSHTest, DecliningTheKeyCancelsAndWritesNothing)
{
    questions.buttons = {1};
    auto connection = connect();
    // Declining counts as cancelled and not as a failure.
    EXPECT_TRUE(connection.isCancelled()) << connection.errorText().toStdString();
    EXPECT_EQ(questions.asked.size(), 1);
    // SetUp removed the file, so if it exists now, this attempt wrote it.
    EXPECT_FALSE(QFile::exists(SSHDestination::knownHostsPath()));
}

TEST_F(ServerConnectorSSHTest, AChangedHostKeyFailsWithoutAQuestion)
{
    // Another key recorded for the server's address, as after a reinstall (or an impostor).
    const QByteArray otherKey = readFile(sshServer().filePath(QStringLiteral("client_key.pub")));
    QFile knownHosts(SSHDestination::knownHostsPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(knownHosts).absolutePath()));
    ASSERT_TRUE(knownHosts.open(QIODevice::WriteOnly));
    knownHosts.write(QStringLiteral("[127.0.0.1]:%1 ").arg(sshServer().port()).toUtf8() +
                     otherKey.split(' ').mid(0, 2).join(' ') + '\n');
    // Closing writes out what is still buffered, before the file is read back and ssh looks at it.
    knownHosts.close();
    const QByteArray before = readFile(SSHDestination::knownHostsPath());

    auto connection = connect();
    ASSERT_FALSE(connection.hasValue());
    EXPECT_FALSE(connection.isCancelled());
    EXPECT_TRUE(questions.asked.isEmpty());
    // The recorded key must stay as it was: replacing it would accept the new one silently.
    EXPECT_EQ(readFile(SSHDestination::knownHostsPath()), before);
    try {
        // The error is an exception pointer, so it is thrown again to reach its type. An exception
        // of another type leaves the test body, which gtest reports as a failure.
        std::rethrow_exception(connection.error());
    } catch (const SFTPConnectionError& error) {
        EXPECT_EQ(error.kind(), SFTPConnectionError::Kind::hostKeyChanged);
    }
}

TEST_F(ServerConnectorSSHTest, AConnectionTheServerDroppedIsReplacedByANewOne)
{
    Testing::trustTestServer();
    auto first = connect();
    ASSERT_TRUE(first.hasValue()) << first.errorText().toStdString();
    // Held on, as an ended copy job holds its source.
    const FileSystemProviderPtr dropped = first.get().provider;
    const QString home = first.get().path;
    EXPECT_EQ(ServerConnections::shared().provider(server.providerID()), dropped);

    Testing::dropServerSessions();
    // The drop is noticed some time after it happens, and only then does the provider count as
    // ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropped->hasEndedConnection(); }, 30000));
    // The provider is still alive, as dropped holds it, but an ended one must not be handed out
    // again.
    EXPECT_FALSE(ServerConnections::shared().provider(server.providerID()));

    auto second = connect();
    ASSERT_TRUE(second.hasValue()) << second.errorText().toStdString();
    const FileSystemProviderPtr renewed = second.get().provider;
    // Compares objects, not servers. As dropped is still held, a new provider can't have been
    // given its address by chance.
    EXPECT_NE(renewed, dropped);
    EXPECT_EQ(renewed->id(), dropped->id());
    EXPECT_FALSE(renewed->hasEndedConnection());
    // A real listing shows that the new connection works, and that the folder from the first one
    // still holds.
    EXPECT_NO_THROW((void)renewed->contentsOfFolder(home));
    EXPECT_EQ(ServerConnections::shared().provider(server.providerID()), renewed);
    // The same server again gives the live connection, without a new ssh.
    auto third = connect();
    ASSERT_TRUE(third.hasValue());
    EXPECT_EQ(third.get().provider, renewed);
}

} // namespace
