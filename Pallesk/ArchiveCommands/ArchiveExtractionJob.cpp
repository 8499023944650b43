/*
 * Turns a list of planned archives into one operation for the transfer queue. The job is filled
 * with its texts and destination, and the archives wait in a shared holder until the queue calls
 * the operation, which takes them out and unpacks them one after another. The fraction done of
 * each archive is turned into bytes and items of the whole job on the way to the reporter. The
 * local job differs from the general one only in its unpacking step and its provider.
 */
#include "ArchiveExtractionJob.h"

#include "ArchiveExtractor.h"
#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"

#include <QMutex>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Pallesk::ArchiveExtractionJob {

QString subject(const QList<PlannedArchive>& archives)
{
    if (archives.size() == 1)
        return QStringLiteral("“") + archives.first().name + QStringLiteral("”");
    return QStringLiteral("%1 archives").arg(archives.size());
}

void run(const QList<PlannedArchive>& archives, const ExtractOne& extractOne,
         const CustomTransfer::ProgressReporter& report)
{
    if (archives.isEmpty())
        return;
    TransferProgress progress;
    progress.totalItems = archives.size();
    // The bytes counted are the archives' own sizes, not the sizes of the files that come out of
    // them.
    for (const auto& archive : archives)
        progress.totalBytes += archive.sizeInBytes;
    progress.currentItemName = archives.first().name;
    report(progress);

    qint64 done = 0;
    for (qsizetype index = 0; index < archives.size(); ++index) {
        const auto& archive = archives.at(index);
        // Each report starts from a copy of the progress and the bytes done before this archive,
        // so partial counts never add up on each other.
        extractOne(archive, [&progress, &report, done, size = archive.sizeInBytes](double fraction) {
            TransferProgress step = progress;
            const double share = std::clamp(fraction, 0.0, 1.0);
            // Half of a 300-byte archive after a finished 100-byte one gives 100 + 150 = 250
            // bytes.
            step.completedBytes = done + qint64(std::trunc(double(size) * share));
            report(step);
        });
        // The full size is added whatever the last fraction was, so the total is reached at the
        // end.
        done += archive.sizeInBytes;
        progress.completedItems = index + 1;
        progress.completedBytes = done;
        progress.currentItemName =
            index + 1 < archives.size() ? std::optional<QString>(archives.at(index + 1).name) : std::nullopt;
        report(progress);
    }
}

CustomTransfer make(QList<PlannedArchive> archives, const QString& destinationFolderPath,
                    const QString& destinationName, FileSystemProviderPtr destinationProvider,
                    ExtractOne extractOne)
{
    CustomTransfer transfer;
    transfer.runningVerb = QStringLiteral("Extracting");
    transfer.finishedVerb = QStringLiteral("Extracted");
    transfer.subject = subject(archives);
    transfer.destinationName = destinationName;
    transfer.symbolName = QStringLiteral("archivebox");
    transfer.destinationFolderPath = destinationFolderPath;
    transfer.destinationProvider = std::move(destinationProvider);
    // The job keeps its operation after the end; the passwords are not kept with it.
    struct Planned {
        QMutex mutex;
        QList<PlannedArchive> archives;
    };
    auto planned = std::make_shared<Planned>();
    planned->archives = std::move(archives);
    transfer.operation =
        [planned, extractOne = std::move(extractOne)](const CustomTransfer::ProgressReporter& report) {
            QList<PlannedArchive> archives;
            {
                const QMutexLocker lock(&planned->mutex);
                // The exchange leaves the shared list empty, so the passwords go away with the
                // local copy when the operation returns or throws. A second call would find no
                // archives and return without a report.
                archives = std::exchange(planned->archives, {});
            }
            run(archives, extractOne, report);
        };
    return transfer;
}

CustomTransfer local(QList<PlannedArchive> archives, const QString& destinationFolderPath)
{
    return make(std::move(archives), destinationFolderPath,
                ProviderPath::lastComponent(destinationFolderPath), LocalFileSystemProvider::create(),
                [destinationFolderPath](const PlannedArchive& archive, const auto& progress) {
                    (void)ArchiveExtractor::extract(archive.path, destinationFolderPath, archive.password,
                                                    progress);
                });
}

} // namespace Pallesk::ArchiveExtractionJob
