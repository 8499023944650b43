// Folders copied to and from vsftpd through the transfer engine with several files in flight: a server that
// allows fewer connections than the provider's streams, and a server killed in the middle of an upload.
#include "CancellationToken.h"
#include "Error.h"
#include "FTPTestServers.h"
#include "LocalFileSystemProvider.h"
#include "ProviderConformance.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "TransferEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace Pallesk::Testing {

namespace {

// Four folders of files; every file differs from the others.
void writeTree(const QString& root, int filesPerFolder = 8, int fileSize = 40000)
{
    for (int f = 0; f < 4; ++f) {
        QDir().mkpath(root + QStringLiteral("/d%1").arg(f));
        for (int i = 0; i < filesPerFolder; ++i)
            writeLocalFile(root + QStringLiteral("/d%1/f%2").arg(f).arg(i),
                           patternBytes(fileSize + i, f * 8 + i));
    }
}

bool treesAreEqual(const QString& one, const QString& other)
{
    int status = -1;
    runProgram(QStringLiteral("diff"), {QStringLiteral("-r"), one, other}, &status);
    return status == 0;
}

} // namespace

// vsftpd with max_per_ip=2 refuses the third and fourth connection: the client learns the limit, the
// requests beyond it wait for a connection, and the whole tree goes up and comes back.
TEST(FTPParallelTransfer, AServerAllowingTwoConnectionsStillTakesTheWholeTree)
{
    TestServerOptions options;
    options.environment = {QStringLiteral("PALLESK_VSFTPD_MAX_PER_IP=2")};
    auto server = TestServer::start(QStringLiteral("vsftpd"), options);
    auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
    ASSERT_EQ(provider->simultaneousStreams(), 4u);
    const TemporaryFolder local;
    writeTree(local.path() + QStringLiteral("/tree"));
    QDir().mkpath(local.path() + QStringLiteral("/back"));
    const auto computer = LocalFileSystemProvider::create();
    const auto data = server->filePath(QStringLiteral("data"));

    ASSERT_NO_THROW(runTransferOnThread(
        {TransferKind::copy, {local.path() + QStringLiteral("/tree")}, computer, data, provider}));
    // The limit learned is the number of connections open at the refusal: 2, or 1 when vsftpd still counted a
    // session that had just closed (it counts one until its process has gone; seen under load).
    const auto limit = provider->client()->connectionLimit();
    ASSERT_TRUE(limit == 1 || limit == 2) << (limit ? *limit : -1);
    EXPECT_EQ(provider->simultaneousStreams(), size_t(*limit));
    EXPECT_TRUE(treesAreEqual(local.path() + QStringLiteral("/tree"), data + QStringLiteral("/tree")));

    ASSERT_NO_THROW(runTransferOnThread({TransferKind::copy,
                                         {ProviderPath::join(data, QStringLiteral("tree"))},
                                         provider,
                                         local.path() + QStringLiteral("/back"),
                                         computer}));
    EXPECT_TRUE(
        treesAreEqual(local.path() + QStringLiteral("/tree"), local.path() + QStringLiteral("/back/tree")));
}

// vsftpd with four passive ports for four files in flight (and a copy inside the server, which needs two data
// connections per file): a data connection the server refuses or fails ("425", "421", "OOPS: ...") costs a
// connection of the job's count and the file is sent again; the job never fails for it.
TEST(FTPParallelTransfer, FourPassivePortsCarryATreeUpDownAndInsideTheServer)
{
    // The range is shared by vsftpd's two listeners: the plain one gets its first four ports.
    auto server = TestServer::start(QStringLiteral("vsftpd"), {.portRange = 8});
    auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
    const TemporaryFolder local;
    const auto tree = local.path() + QStringLiteral("/tree");
    writeTree(tree, 50);
    QDir().mkpath(local.path() + QStringLiteral("/back"));
    const auto computer = LocalFileSystemProvider::create();
    const auto data = server->filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/inside"));
    ::chmod(QFile::encodeName(data + QStringLiteral("/inside")).constData(), 0777);

    ASSERT_NO_THROW(runTransferOnThread({TransferKind::copy, {tree}, computer, data, provider}))
        << server->log().right(2000).toStdString();
    EXPECT_TRUE(treesAreEqual(tree, data + QStringLiteral("/tree")));
    ASSERT_NO_THROW(runTransferOnThread({TransferKind::copy,
                                         {data + QStringLiteral("/tree")},
                                         provider,
                                         local.path() + QStringLiteral("/back"),
                                         computer}));
    EXPECT_TRUE(treesAreEqual(tree, local.path() + QStringLiteral("/back/tree")));
    ASSERT_NO_THROW(runTransferOnThread({TransferKind::copy,
                                         {data + QStringLiteral("/tree")},
                                         provider,
                                         data + QStringLiteral("/inside"),
                                         provider}));
    EXPECT_TRUE(treesAreEqual(tree, data + QStringLiteral("/inside/tree")));
}

// Killed while four uploads are in flight: the copy fails, and every file under its own name at the server
// is whole; what the streams had begun is only ever under hidden names.
TEST(FTPParallelTransfer, AServerKilledDuringAnUploadLeavesOnlyWholeFilesUnderTheirNames)
{
    auto server = TestServer::start(QStringLiteral("vsftpd"));
    auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
    const TemporaryFolder local;
    // Files big enough that the copy outlasts the engine's progress interval (100 ms): the kill comes at
    // the first report after six files, which must find the rest still on their way.
    writeTree(local.path() + QStringLiteral("/tree"), 40, 400000);
    const auto computer = LocalFileSystemProvider::create();
    const auto data = server->filePath(QStringLiteral("data"));
    std::atomic<bool> killed{false};
    const auto killAfterSomeFiles = [&](const TransferProgress& progress) {
        if (progress.completedFiles >= 6 && !killed.exchange(true))
            killServer(*server);
    };
    EXPECT_ANY_THROW(runTransferOnThread(
        {TransferKind::copy, {local.path() + QStringLiteral("/tree")}, computer, data, provider},
        CancellationToken(), killAfterSomeFiles));
    ASSERT_TRUE(killed);
    int whole = 0;
    for (QDirIterator files(data + QStringLiteral("/tree"), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
         files.hasNext();) {
        const auto path = files.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
            continue;
        const auto relative = path.mid(data.size());
        EXPECT_EQ(localFileContents(path), localFileContents(local.path() + relative))
            << relative.toStdString();
        ++whole;
    }
    EXPECT_GE(whole, 6);
}

} // namespace Pallesk::Testing
