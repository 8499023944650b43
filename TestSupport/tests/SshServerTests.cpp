#include "ServerClient.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

// sftp in batch mode through the run's own ssh_config; answers (through SSH_ASKPASS) a password or
// passphrase prompt with secret, and never reads an agent or root's own ~/.ssh.
ClientRun sftp(const TestServer& server, const QString& user, const QStringList& identity,
               const QByteArray& batch, const QString& secret = {})
{
    QStringList arguments{QStringLiteral("-F"), server.filePath(QStringLiteral("ssh_config"))};
    arguments += identity;
    // -b turns on BatchMode, which never asks; the first value given wins, so a secret turns it off first.
    if (!secret.isEmpty())
        arguments += {QStringLiteral("-o"), QStringLiteral("BatchMode=no")};
    arguments += {QStringLiteral("-b"), QStringLiteral("-"), user + QStringLiteral("@test")};
    return runClient(
        QStringLiteral("sftp"), arguments, batch,
        {QStringLiteral("SSH_AUTH_SOCK="), QStringLiteral("DISPLAY=none"),
         QStringLiteral("SSH_ASKPASS_REQUIRE=force"),
         QStringLiteral("SSH_ASKPASS=") + TestServer::scriptsFolder() + QStringLiteral("/askpass.sh"),
         QStringLiteral("PALLESK_ASKPASS_ANSWER=") + secret});
}

} // namespace

TEST(SshServer, TakesThePasswordAccountAndBothKeys)
{
    auto server = TestServer::start(QStringLiteral("sshd"));
    const auto data = server->filePath(QStringLiteral("data"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "over sftp");

    const auto byPassword = sftp(*server, QString::fromLatin1(passwordAccount.name), {},
                                 QStringLiteral("put %1 %2/by-password\nls %2\n").arg(upload, data).toUtf8(),
                                 QString::fromLatin1(passwordAccount.password));
    EXPECT_EQ(byPassword.exitCode, 0) << byPassword.errors.toStdString();
    EXPECT_TRUE(byPassword.output.contains("by-password"));
    QFile stored(data + QStringLiteral("/by-password"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("over sftp"));

    const auto byKey = sftp(*server, QString::fromLatin1(keyAccount.name),
                            {QStringLiteral("-i"), server->filePath(QStringLiteral("client_key"))},
                            QStringLiteral("ls %1\n").arg(data).toUtf8());
    EXPECT_EQ(byKey.exitCode, 0) << byKey.errors.toStdString();
    EXPECT_TRUE(byKey.output.contains("by-password"));

    const auto byPassphraseKey =
        sftp(*server, QString::fromLatin1(keyAccount.name),
             {QStringLiteral("-i"), server->filePath(QStringLiteral("client_key_passphrase"))},
             QStringLiteral("pwd\n").toUtf8(), QString::fromLatin1(testKeyPassphrase));
    EXPECT_EQ(byPassphraseKey.exitCode, 0) << byPassphraseKey.errors.toStdString();

    // The wrong password and the key account's missing password are refused.
    EXPECT_NE(sftp(*server, QString::fromLatin1(passwordAccount.name), {}, "pwd\n", QStringLiteral("wrong"))
                  .exitCode,
              0);
    EXPECT_NE(sftp(*server, QString::fromLatin1(keyAccount.name), {}, "pwd\n").exitCode, 0);
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

// rclone's SFTP server takes the run's client key and no login without it, and serves its data folder as the
// server's root, written (under root) by the key account, so that folder permissions hold.
TEST(SshServer, RcloneServesItsFolderToTheClientKeyOnly)
{
    auto server = TestServer::start(QStringLiteral("rclone-sftp"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "over rclone");
    const auto byKey = sftp(*server, QString::fromLatin1(keyAccount.name),
                            {QStringLiteral("-i"), server->filePath(QStringLiteral("client_key"))},
                            QStringLiteral("put %1 /stored.txt\nls /\n").arg(upload).toUtf8());
    EXPECT_EQ(byKey.exitCode, 0) << byKey.errors.toStdString();
    EXPECT_TRUE(byKey.output.contains("stored.txt")) << byKey.output.toStdString();
    const auto stored = server->filePath(QStringLiteral("data/stored.txt"));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("over rclone"));
    if (::geteuid() == 0) {
        EXPECT_EQ(QFileInfo(stored).ownerId(), ::getpwnam(keyAccount.name)->pw_uid);
    }
    EXPECT_NE(sftp(*server, QString::fromLatin1(keyAccount.name), {}, "pwd\n").exitCode, 0);
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

// The SFTP server program on its own, over pipes, for protocol tests: SSH_FXP_INIT answers SSH_FXP_VERSION 3.
TEST(SshServer, TheSftpServerProgramSpeaksTheProtocolOverPipes)
{
    QProcess server;
    server.start(QString::fromLatin1(sftpServerProgram), {QStringLiteral("-e")});
    ASSERT_TRUE(server.waitForStarted());
    // It ends at the end of its input without answering what it still holds, so the input stays open.
    server.write(QByteArray("\x00\x00\x00\x05\x01\x00\x00\x00\x03", 9));
    QByteArray reply;
    while (reply.size() < 9 && server.waitForReadyRead(10000))
        reply += server.readAllStandardOutput();
    server.closeWriteChannel();
    server.waitForFinished();
    ASSERT_GE(reply.size(), 9) << server.readAllStandardError().toStdString();
    EXPECT_EQ(reply.at(4), char(2));
    EXPECT_EQ(reply.mid(5, 4), QByteArray("\x00\x00\x00\x03", 4));
}

} // namespace Pallesk::Testing
