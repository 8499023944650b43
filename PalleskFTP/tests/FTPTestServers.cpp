#include "FTPTestServers.h"

#include "ProcessRunner.h"
#include "ShellQuoting.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <csignal>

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
    return QString::fromLatin1(
               shell(QStringLiteral("openssl x509 -in %1 -pubkey -noout | openssl pkey -pubin "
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

void killServer(TestServer& server)
{
    // Parent of every process, from /proc.
    QMap<pid_t, pid_t> parents;
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const auto pid = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const auto text = stat.readAll();
        const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, pid_t(fields[1].toInt()));
    }
    QList<pid_t> family{server.pid()};
    for (qsizetype i = 0; i < family.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == family[i] && !family.contains(it.key()))
                family.append(it.key());
        }
    }
    for (const auto pid : family)
        ::kill(pid, SIGKILL);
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
