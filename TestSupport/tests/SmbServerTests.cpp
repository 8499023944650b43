/*
 * Checks an smbd server through two clients, smbclient and the desktop's gvfs. Each test uses the
 * share from one side and the server's folder on disk from the other: the first stores a file over
 * SMB and reads it back from disk, the second writes it to disk and reads it through the mount. A
 * listing with a wrong password must fail as well.
 */
#include "ServerClient.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

QString smbUser()
{
    // The middle percent sign has no digit after it, so arg() leaves it as the separator that
    // smbclient's -U expects: name ann and password pw give ann%pw.
    return QStringLiteral("%1%%2").arg(QString::fromLatin1(passwordAccount.name),
                                       QString::fromLatin1(passwordAccount.password));
}

} // namespace

TEST(SmbServer, SmbclientStoresAndListsFiles)
{
    auto server = TestServer::start(QStringLiteral("smbd"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "over smb");
    const auto run = runClient(QStringLiteral("smbclient"),
                               {QStringLiteral("-p"), QString::number(server->port()),
                                QStringLiteral("//127.0.0.1/share"), QStringLiteral("-U"), smbUser(),
                                QStringLiteral("-c"), QStringLiteral("put %1 stored.txt; ls").arg(upload)});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("stored.txt"));
    QFile stored(server->filePath(QStringLiteral("share/stored.txt")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("over smb"));

    const auto refused =
        runClient(QStringLiteral("smbclient"),
                  {QStringLiteral("-p"), QString::number(server->port()), QStringLiteral("//127.0.0.1/share"),
                   QStringLiteral("-U"), QStringLiteral("palleskpw%wrong"), QStringLiteral("-c"),
                   QStringLiteral("ls")});
    EXPECT_NE(refused.exitCode, 0);
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

// The desktop's smb backend mounts the share in a private D-Bus session, and its FUSE view shows the files.
TEST(SmbServer, GvfsMountsTheShareInAPrivateSession)
{
    auto server = TestServer::start(QStringLiteral("smbd"));
    const TemporaryFolder local;
    // gio mount reads its answers from standard input, one per line; the user name is already in
    // the URI.
    local.write(QStringLiteral("answers"), "PALLESK\n" + QByteArray(passwordAccount.password) + "\n");
    QFile seed(server->filePath(QStringLiteral("share/seen.txt")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("through gvfs");
    // Closing flushes QFile's buffer; without it the client could find the file still empty.
    seed.close();

    const auto uri = QStringLiteral("smb://%1@127.0.0.1:%2/share")
                         .arg(QString::fromLatin1(passwordAccount.name))
                         .arg(server->port());
    // arg() puts the URI in both places of %1 and the answers file in %2, while bash expands the
    // variable and the asterisk. set -e stops at the first failing command, so a failed mount is
    // not hidden by a later one.
    const auto script = QStringLiteral(R"(set -e
gio mount "%1" < "%2" > /dev/null
gio list "%1/"
cat "$PALLESK_GVFS_FUSE"/smb-share:*/seen.txt
)")
                            .arg(uri, local.filePath(QStringLiteral("answers")));
    const auto run = runClient(TestServer::scriptsFolder() + QStringLiteral("/with-gvfs.sh"),
                               {QStringLiteral("bash"), QStringLiteral("-c"), script});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The mount's prompts went to /dev/null, which leaves the listing's line and then the file's
    // bytes, written without a newline. Another name in the share would break the match.
    EXPECT_EQ(run.output, QByteArray("seen.txt\nthrough gvfs"));
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

} // namespace Pallesk::Testing
