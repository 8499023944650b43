/*
 * Drives FTP servers with curl, a fresh server for each test, and checks exit codes, output and
 * the files that land in the server's folder. The curl helper adds the options and login that the
 * requests share, and ftpUrl builds URLs for absolute paths. In the vsftpd test the order matters:
 * the first upload creates plain.txt, which the later listing and download expect, and the logs
 * are read once the transfers are done.
 */
#include "ServerClient.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

const QString user = QStringLiteral("%1:%2").arg(QString::fromLatin1(passwordAccount.name),
                                                 QString::fromLatin1(passwordAccount.password));

// The 30 s limit lies below runClient's default of 60 s, so a stalled transfer ends with curl's
// own error message rather than a kill.
ClientRun curl(const QStringList& arguments)
{
    return runClient(QStringLiteral("curl"), QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"),
                                                         QStringLiteral("30"), QStringLiteral("-u"), user} +
                                                 arguments);
}

// An FTP URL for an absolute path on the server ("%2F": from the root, not the login folder).
QString ftpUrl(const QString& scheme, quint16 port, const QString& path)
{
    // The "%2F" is joined on after arg(), which would take its "%2" for a placeholder. It stands
    // for the leading slash that mid(1) drops: /srv/a.txt becomes %2Fsrv/a.txt.
    return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(port) + QStringLiteral("%2F") + path.mid(1);
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FileTransferServer, VsftpdTakesPlainExplicitAndImplicitTlsOnPassivePorts)
{
    auto server = TestServer::start(QStringLiteral("vsftpd"));
    const auto data = server->filePath(QStringLiteral("data"));
    const auto caFile = server->filePath(QStringLiteral("tls/ca.pem"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "over ftp");

    const auto plain =
        curl({QStringLiteral("-T"), upload,
              ftpUrl(QStringLiteral("ftp"), server->port(0), data + QStringLiteral("/plain.txt"))});
    EXPECT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    EXPECT_EQ(fileContents(data + QStringLiteral("/plain.txt")), QByteArray("over ftp"));

    // --ssl-reqd makes curl fail when the server offers no TLS instead of going on in plain text.
    // The URL ends in a slash, so curl lists the folder.
    const auto explicitTls =
        curl({QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), caFile,
              ftpUrl(QStringLiteral("ftp"), server->port(0), data + QStringLiteral("/"))});
    EXPECT_EQ(explicitTls.exitCode, 0) << explicitTls.errors.toStdString();
    EXPECT_TRUE(explicitTls.output.contains("plain.txt"));

    const auto implicitTls =
        curl({QStringLiteral("--cacert"), caFile,
              ftpUrl(QStringLiteral("ftps"), server->port(1), data + QStringLiteral("/plain.txt"))});
    EXPECT_EQ(implicitTls.exitCode, 0) << implicitTls.errors.toStdString();
    EXPECT_EQ(implicitTls.output, QByteArray("over ftp"));
    // Without the run's CA the certificate is refused.
    EXPECT_NE(
        curl({ftpUrl(QStringLiteral("ftps"), server->port(1), data + QStringLiteral("/plain.txt"))}).exitCode,
        0);

    // Every passive data connection went to a port of the launcher's range.
    const auto protocolLog = fileContents(server->filePath(QStringLiteral("vsftpd.log"))) +
                             fileContents(server->filePath(QStringLiteral("vsftpd-implicit.log")));
    // The reply carries the port between bars, so "(|||50003|)" is captured as 50003.
    const QRegularExpression passive(
        QStringLiteral("229 Entering Extended Passive Mode \\(\\|\\|\\|(\\d+)\\|\\)"));
    int passiveConnections = 0;
    for (auto match = passive.globalMatch(QString::fromUtf8(protocolLog)); match.hasNext();
         ++passiveConnections) {
        const auto dataPort = match.next().captured(1).toInt();
        EXPECT_GE(dataPort, server->rangeFirst());
        EXPECT_LE(dataPort, server->rangeLast());
    }
    // The upload, the listing and the download with the CA each need one data connection, which
    // gives the three; the run without the CA is expected to fail before it transfers anything.
    EXPECT_GE(passiveConnections, 3) << protocolLog.toStdString();
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

TEST(FileTransferServer, PyftpdlibListsWithMlsd)
{
    auto server = TestServer::start(QStringLiteral("pyftpdlib"));
    const TemporaryFolder local;
    const auto upload = local.write(QStringLiteral("upload.txt"), "12345");
    const auto url = QStringLiteral("ftp://127.0.0.1:%1/").arg(server->port());

    EXPECT_EQ(curl({QStringLiteral("-T"), upload, url + QStringLiteral("listed.txt")}).exitCode, 0);
    // -X replaces curl's usual listing command with MLSD, whose lines hold facts ended by
    // semicolons, then a space and the name; size=5 is the length of "12345".
    const auto listing = curl({QStringLiteral("-X"), QStringLiteral("MLSD"), url});
    EXPECT_EQ(listing.exitCode, 0) << listing.errors.toStdString();
    EXPECT_TRUE(listing.output.contains("size=5;type=file;")) << listing.output.toStdString();
    EXPECT_TRUE(listing.output.contains("; listed.txt")) << listing.output.toStdString();
    if (HasFailure())
        ADD_FAILURE() << server->log().toStdString();
}

} // namespace Pallesk::Testing
