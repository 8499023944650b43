/*
 * Runs a transfer engine synchronously and gathers what it reports, how it failed and what it
 * moved into one EngineRun. The rest builds and inspects local fixtures: patternBytes makes
 * contents, writeLocalFile stores them, and expectCompleteCopies compares a finished copy with its
 * source. The file helpers report no I/O errors; a file that can't be read gives empty bytes.
 */
#include "TransferTestSupport.h"

#include "CancellationToken.h"
#include "Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

QString EngineRun::errorText() const
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorDescription(e);
    }
}

bool EngineRun::wasCancelled() const
{
    return isCancellation(error);
}

EngineRun runEngine(const TransferRequest& request, const EngineOptions& options)
{
    EngineRun run;
    // Guards the answer counter and the lists that both callbacks fill.
    std::mutex mutex;
    int answered = 0;
    CurrentCancellation::Scope scope(options.token);
    TransferEngine engine(
        request,
        [&](const TransferConflict& conflict) {
            std::lock_guard lock(mutex);
            run.conflicts.append(conflict);
            // With two answers, successive conflicts get index 0, 1, 1 and so on. The list must
            // hold at least one answer, or the index would be -1.
            const auto index = std::min<qsizetype>(answered++, options.answers.size() - 1);
            return options.answers.at(index);
        },
        [&](const TransferProgress& progress) {
            {
                std::lock_guard lock(mutex);
                run.reports.append(progress);
            }
            // Called after the lock is released, so a hook that blocks does not hold up the
            // conflict callback.
            if (options.onReport)
                options.onReport(progress);
        },
        options.gate, options.limiters, options.clock);
    if (options.listingBudget)
        engine.setListingBudget(*options.listingBudget);
    try {
        engine.run();
    } catch (...) {
        // Kept instead of passed on, so that the moves and the file count are also collected after
        // a failed or cancelled run.
        run.error = std::current_exception();
    }
    run.moves = engine.completedTransfers();
    run.arrivedFiles = engine.arrivedFiles();
    return run;
}

TransferRequest makeRequest(TransferKind kind, const QStringList& sources,
                            FileSystemProviderPtr sourceProvider, const QString& destinationFolder,
                            FileSystemProviderPtr destinationProvider)
{
    return TransferRequest{kind, sources, std::move(sourceProvider), destinationFolder,
                           std::move(destinationProvider)};
}

QByteArray readLocalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeLocalFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

QStringList localNames(const QString& folder)
{
    auto names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Walks the copy, not the source: a file missing from the copy shows only in the returned count,
// which the caller has to compare.
qint64 expectCompleteCopies(const QString& sourceFolder, const QString& copyFolder)
{
    qint64 files = 0;
    QDirIterator walk(copyFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const auto path = walk.next();
        const auto relative = QDir(copyFolder).relativeFilePath(path);
        EXPECT_FALSE(walk.fileName().startsWith(QLatin1Char('.'))) << relative.toStdString();
        EXPECT_EQ(readLocalFile(path), readLocalFile(QDir(sourceFolder).filePath(relative)))
            << relative.toStdString();
        ++files;
    }
    return files;
}

QByteArray patternBytes(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The xorshift steps below would turn a state of zero into zero for ever, so the start is a
    // large constant shifted by the seed. The same size and seed give the same bytes.
    quint32 state = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

} // namespace Pallesk::Testing
