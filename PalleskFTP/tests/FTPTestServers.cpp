#include "FTPTestServers.h"

#include "ProcessRunner.h"
#include "ShellQuoting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

FTPDestination vsftpdDestination(const TestServer& server, FTPSecurity security)
{
    FTPDestination destination;
    destination.host = TestServer::host();
    destination.port = security == FTPSecurity::implicitTLS ? server.port(1) : server.port(0);
    destination.username = QString::fromLatin1(passwordAccount.name);
    destination.security = security;
    return destination;
}

FTPDestination pinnedDestination(const TestServer& server, FTPSecurity security)
{
    auto destination = vsftpdDestination(server, security);
    destination.trustedPublicKeySHA256 = opensslPin(server.filePath(QStringLiteral("tls/server.pem")));
    return destination;
}

QString testPassword()
{
    return QString::fromLatin1(passwordAccount.password);
}

std::shared_ptr<FTPFileSystemProvider> connectTo(const FTPDestination& destination)
{
    return FTPFileSystemProvider::connect(destination, testPassword(), std::nullopt);
}

QByteArray shell(const QString& command)
{
    const auto result = ProcessRunner::run("/bin/sh", {"-c", command.toUtf8()});
    EXPECT_TRUE(result.succeeded()) << command.toStdString() << ": " << result.errorOutput.toStdString();
    return result.output;
}

QString opensslPin(const QString& pemFile)
{
    return QString::fromLatin1(shell(QStringLiteral("openssl x509 -in %1 -pubkey -noout | openssl pkey -pubin "
                                                    "-outform der | openssl dgst -sha256 -binary | openssl enc "
                                                    "-base64")
                                         .arg(shellQuoted(pemFile))))
        .trimmed();
}

QString opensslFingerprint(const QString& pemFile)
{
    const auto line = QString::fromLatin1(
        shell(QStringLiteral("openssl x509 -in %1 -noout -fingerprint -sha256").arg(shellQuoted(pemFile))));
    return line.section(QLatin1Char('='), 1).trimmed();
}

QByteArray patternBytes(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 65536 + seed) & 0xff);
    return bytes;
}

QByteArray localFileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeLocalFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

} // namespace Pallesk::Testing
