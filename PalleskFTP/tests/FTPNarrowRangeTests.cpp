// A narrow passive range under load: three big jobs at once on one connection to vsftpd. A file of its own,
// for the sanitizers' runs leave it out (scripts/test): it takes minutes there, and the four-port case of the
// parallel transfers covers the same paths.
#include "Error.h"
#include "FTPTestServers.h"
#include "LocalFileSystemProvider.h"
#include "ProviderConformance.h"
#include "TemporaryFolder.h"
#include "TransferEngine.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace Pallesk::Testing {

namespace {

// Many small files across folders, each one different: the shape that wears out a passive range.
void writeManyFiles(const QString& root, int count)
{
    constexpr int perFolder = 100;
    for (int i = 0; i < count; ++i) {
        const auto folder = root + QStringLiteral("/d%1").arg(i / perFolder, 2, 10, QLatin1Char('0'));
        if (i % perFolder == 0)
            QDir().mkpath(folder);
        writeLocalFile(folder + QStringLiteral("/f%1").arg(i), patternBytes(300 + i % 700, i));
    }
}

// vsftpd with a narrow passive range (41 ports, as many servers keep) carries a 2,000-file copy inside the
// server while an upload and a download of 2,000 files each run beside it on the same connection: data
// connections refused, dropped or left unanswered lower the count of requests at once, and the files they
// carried are sent again; no job fails. PALLESK_FTP_NARROW_FILES sets the size of the copy inside the server
// for runs by hand (10,000).
void carryManyFilesThroughANarrowRange(FTPSecurity security)
{
    constexpr int besideFiles = 2000;
    const int asked = qEnvironmentVariableIntValue("PALLESK_FTP_NARROW_FILES");
    const int insideFiles = asked > 0 ? asked : besideFiles;
    // The range is shared by vsftpd's two listeners: the plain one (explicit TLS too) gets the first half.
    auto server = TestServer::start(QStringLiteral("vsftpd"), {.portRange = 82});
    const auto destination = security == FTPSecurity::none ? vsftpdDestination(*server, security)
                                                           : pinnedDestination(*server, security);
    auto provider = connectTo(destination);
    const TemporaryFolder local;
    const auto data = server->filePath(QStringLiteral("data"));
    writeManyFiles(data + QStringLiteral("/tree"), insideFiles);
    writeManyFiles(local.path() + QStringLiteral("/up"), besideFiles);
    writeManyFiles(data + QStringLiteral("/down"), besideFiles);
    for (const auto* folder : {"/inside", "/uploaded"}) {
        QDir().mkpath(data + QLatin1String(folder));
        ::chmod(QFile::encodeName(data + QLatin1String(folder)).constData(), 0777);
    }
    QDir().mkpath(local.path() + QStringLiteral("/back"));
    const auto computer = LocalFileSystemProvider::create();

    const TransferRequest jobs[] = {
        {TransferKind::copy,
         {data + QStringLiteral("/tree")},
         provider,
         data + QStringLiteral("/inside"),
         provider},
        {TransferKind::copy,
         {local.path() + QStringLiteral("/up")},
         computer,
         data + QStringLiteral("/uploaded"),
         provider},
        {TransferKind::copy,
         {data + QStringLiteral("/down")},
         provider,
         local.path() + QStringLiteral("/back"),
         computer},
    };
    std::exception_ptr failures[std::size(jobs)];
    {
        std::vector<std::thread> running;
        for (size_t i = 0; i < std::size(jobs); ++i) {
            running.emplace_back([&, i] {
                try {
                    runTransferOnThread(jobs[i]);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            });
        }
        for (auto& job : running)
            job.join();
    }
    for (const auto& failure : failures) {
        if (!failure)
            continue;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            ADD_FAILURE() << errorDescription(error).toStdString() << "\n"
                          << server->log().right(3000).toStdString();
        }
    }
    EXPECT_TRUE(treesAreEqual(data + QStringLiteral("/tree"), data + QStringLiteral("/inside/tree")));
    EXPECT_TRUE(treesAreEqual(local.path() + QStringLiteral("/up"), data + QStringLiteral("/uploaded/up")));
    EXPECT_TRUE(treesAreEqual(data + QStringLiteral("/down"), local.path() + QStringLiteral("/back/down")));
    if (const auto lowered = provider->client()->dataConnectionLimit())
        std::printf("requests at once at the end: %d\n", *lowered);
}

} // namespace

TEST(FTPNarrowRange, FortyOnePassivePortsCarryThreeBigJobsAtOnce)
{
    carryManyFilesThroughANarrowRange(FTPSecurity::none);
}

TEST(FTPNarrowRange, FortyOnePassivePortsCarryThreeBigJobsAtOnceOverTLS)
{
    carryManyFilesThroughANarrowRange(FTPSecurity::explicitTLS);
}

} // namespace Pallesk::Testing
