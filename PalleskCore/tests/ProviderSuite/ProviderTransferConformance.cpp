// Cases of the provider contract about whole transfers through the engine: a tree copied into the provider
// and back with as many files in flight as the provider takes, and cancellations at several points.
#include "ProviderConformance.h"

#include "BandwidthLimiter.h"
#include "CancellationToken.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "TransferEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <exception>
#include <thread>

namespace Pallesk::Testing {

namespace {

void writeLocal(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// A tree of many small files in several folders, one of them nested, with an empty file, an empty folder
// and a file of several chunks.
void writeSampleTree(const QString& root)
{
    for (int f = 0; f < 5; ++f) {
        const auto folder =
            f == 4 ? root + QStringLiteral("/d3/inner") : root + QStringLiteral("/d%1").arg(f);
        for (int i = 0; i < 8; ++i) {
            QByteArray bytes(8192 + f * 8 + i, Qt::Uninitialized);
            for (qsizetype b = 0; b < bytes.size(); ++b)
                bytes[b] = char((b * 31 + f * 7 + i) & 0xff);
            writeLocal(folder + QStringLiteral("/file%1.bin").arg(i), bytes);
        }
    }
    writeLocal(root + QStringLiteral("/d0/empty.txt"), {});
    writeLocal(root + QStringLiteral("/big.bin"), QByteArray(1300000, 'b'));
    QDir().mkpath(root + QStringLiteral("/nothing"));
}

QByteArray readLocalFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// This computer as a source that cancels the token when the engine opens its file number cancelAt
// (counted from 1).
class CancellingSource final : public LocalFileSystemProvider {
public:
    CancellingSource(CancellationToken token, int cancelAt)
        : LocalFileSystemProvider(QStringLiteral("suite-computer")), m_token(std::move(token)),
          m_cancelAt(cancelAt)
    {}
    FileChunkStream readContents(const QString& path) override
    {
        if (++m_opened == m_cancelAt)
            m_token.cancel();
        return LocalFileSystemProvider::readContents(path);
    }

private:
    CancellationToken m_token;
    int m_cancelAt;
    std::atomic<int> m_opened{0};
};

// Every name below the folder, hidden ones included, as relative paths.
QStringList treeNames(FileSystemProvider& provider, const QString& folder, const QString& prefix = {})
{
    QStringList names;
    for (const auto& item : provider.contentsOfFolder(folder)) {
        names.append(prefix + item.name);
        if (item.isDirectory && !item.isSymbolicLink)
            names += treeNames(provider, item.path, prefix + item.name + QLatin1Char('/'));
    }
    return names;
}

} // namespace

void runTransferOnThread(const TransferRequest& request, const CancellationToken& token,
                         const TransferEngine::ProgressReporter& report)
{
    std::exception_ptr failure;
    std::thread job([&] {
        CurrentCancellation::Scope scope(token);
        TransferEngine engine(request, [](const TransferConflict&) { return ConflictResolution::stop; },
                              report, std::make_shared<TransferPauseGate>(), {});
        try {
            engine.run();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    job.join();
    if (failure)
        std::rethrow_exception(failure);
}

int expectACutDownloadKeepsWhatArrived(FileSystemProvider& provider, const QString& serverFolder,
                                       const std::function<void()>& cutServer)
{
    constexpr int files = 24;
    const auto contents = [](int index) {
        QByteArray bytes(100000 + index, Qt::Uninitialized);
        for (qsizetype b = 0; b < bytes.size(); ++b)
            bytes[b] = char((b * 13 + index * 7) & 0xff);
        return bytes;
    };
    const auto tree = ProviderPath::join(serverFolder, QStringLiteral("download"));
    provider.createFolder(tree);
    for (int index = 0; index < files; ++index) {
        auto writer = provider.makeWriter(ProviderPath::join(tree, QStringLiteral("file%1.bin").arg(index)));
        writer->write(contents(index));
        writer->finish();
    }

    TemporaryFolder local;
    const auto shared = std::shared_ptr<FileSystemProvider>(&provider, [](FileSystemProvider*) {});
    const TransferRequest request{
        TransferKind::copy,
        {tree},
        shared,
        local.path(),
        std::make_shared<LocalFileSystemProvider>(QStringLiteral("suite-computer"))};
    std::atomic<bool> cut{false};
    std::exception_ptr failure;
    qint64 arrived = 0;
    std::thread job([&] {
        // 2.4 MB at 2 MB/s: the cut at twelve files comes long before the last one.
        TransferEngine engine(
            request, [](const TransferConflict&) { return ConflictResolution::stop; },
            [&](const TransferProgress& progress) {
                if (progress.completedFiles >= files / 2 && !cut.exchange(true))
                    cutServer();
            },
            std::make_shared<TransferPauseGate>(), {std::make_shared<BandwidthLimiter>(2'000'000)});
        try {
            engine.run();
        } catch (...) {
            failure = std::current_exception();
        }
        arrived = engine.arrivedFiles();
    });
    job.join();
    EXPECT_TRUE(cut);
    EXPECT_TRUE(failure) << "the download ended whole";
    EXPECT_FALSE(isCancellation(failure));

    int whole = 0;
    for (const auto& name : QDir(local.filePath(QStringLiteral("download")))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int index = name.mid(4, name.size() - 8).toInt(&isNumber);
        EXPECT_TRUE(name.startsWith(QStringLiteral("file")) && isNumber) << name.toStdString();
        EXPECT_EQ(readLocalFile(local.filePath(QStringLiteral("download/") + name)), contents(index))
            << name.toStdString();
        ++whole;
    }
    EXPECT_GE(whole, files / 2);
    EXPECT_LT(whole, files);
    EXPECT_EQ(arrived, whole);
    return whole;
}

TEST_P(ProviderConformance, ATreeCopiedInAndBackThroughTheEngineIsEqual)
{
    TemporaryFolder local;
    writeSampleTree(local.filePath(QStringLiteral("tree")));
    QDir().mkpath(local.filePath(QStringLiteral("back")));
    const auto computer = std::make_shared<LocalFileSystemProvider>(QStringLiteral("suite-computer"));

    ASSERT_NO_THROW(runTransferOnThread(
        {TransferKind::copy, {local.filePath(QStringLiteral("tree"))}, computer, folder, provider}));
    const auto arrived = treeNames(*provider, at(QStringLiteral("tree")));
    for (const auto& name : arrived)
        EXPECT_FALSE(ProviderPath::lastComponent(name).startsWith(QLatin1Char('.'))) << name.toStdString();
    ASSERT_NO_THROW(runTransferOnThread({TransferKind::copy,
                                         {at(QStringLiteral("tree"))},
                                         provider,
                                         local.filePath(QStringLiteral("back")),
                                         computer}));

    int status = -1;
    const QByteArray differences = runProgram(QStringLiteral("diff"),
                                              {QStringLiteral("-r"), local.filePath(QStringLiteral("tree")),
                                               local.filePath(QStringLiteral("back/tree"))},
                                              &status);
    EXPECT_EQ(status, 0) << differences.toStdString();
}

// Cancelled at the first file, among the first files and further on, while other files are in flight: the
// files that arrived stay, each one whole, and no partial or hidden file is left beside them.
TEST_P(ProviderConformance, ACancelledCopyIntoTheProviderKeepsOnlyWholeFiles)
{
    TemporaryFolder local;
    const auto tree = local.filePath(QStringLiteral("tree"));
    writeSampleTree(tree);
    for (const int cancelAt : {1, 4, 30}) {
        SCOPED_TRACE(cancelAt);
        CancellationToken token;
        const auto computer = std::make_shared<CancellingSource>(token, cancelAt);
        try {
            runTransferOnThread({TransferKind::copy, {tree}, computer, folder, provider}, token);
            ADD_FAILURE() << "the copy was not cancelled";
        } catch (const CancellationError&) {
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the copy failed: " << errorDescription(error).toStdString();
        }
        int wholeFiles = 0;
        for (const auto& name : treeNames(*provider, folder)) {
            EXPECT_FALSE(ProviderPath::lastComponent(name).startsWith(QLatin1Char('.')))
                << name.toStdString();
            if (provider->item(at(name)).isDirectory)
                continue;
            EXPECT_EQ(readFile(at(name)), readLocalFile(local.filePath(name))) << name.toStdString();
            ++wholeFiles;
        }
        // Each stream opens its next file only once the one before has arrived.
        if (cancelAt == 30) {
            EXPECT_GE(wholeFiles, 1);
        }
        if (provider->existingItem(at(QStringLiteral("tree"))))
            provider->deleteItem(at(QStringLiteral("tree")));
    }
}

} // namespace Pallesk::Testing
