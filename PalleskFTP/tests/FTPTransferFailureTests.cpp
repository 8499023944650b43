// Transfers that fail against a real server: what stays.
#include "FTPTestServers.h"
#include "ProviderConformance.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>

namespace Pallesk::Testing {

// vsftpd killed half-way through a folder download: the files that arrived stay.
TEST(FTPTransferFailures, ADownloadCutByTheServerKeepsWhatArrived)
{
    auto server = TestServer::start(QStringLiteral("vsftpd"));
    const auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
    expectACutDownloadKeepsWhatArrived(*provider, server->filePath(QStringLiteral("data")),
                                       [&] { killServer(*server); });
}

// A file cut on the server's disk after it was listed, while it is downloaded, and while a copy inside the
// server reads it, on both servers: each announced the whole size and ends the transfer where the file now
// ends (vsftpd with "426 Failure writing network stream."), and no copy counts as whole.
TEST(FTPTransferFailures, AFileCutShortOnTheServerFailsItsCopy)
{
    for (const auto* kind : {"vsftpd", "pure-ftpd"}) {
        SCOPED_TRACE(kind);
        auto server = TestServer::start(QString::fromLatin1(kind));
        const auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
        const auto folder = server->filePath(QStringLiteral("data/short"));
        provider->createFolder(folder);
        expectAShortReadFailsItsCopy(*provider, folder,
                                     {[](const QString& path, qint64 size) {
                                          ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
                                      },
                                      true, true});
    }
}

} // namespace Pallesk::Testing
