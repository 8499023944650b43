#pragma once

#include "BandwidthLimiter.h"
#include "CancellationToken.h"
#include "FileMove.h"
#include "FolderWalkStep.h"
#include "MonotonicClock.h"
#include "ParallelTasks.h"
#include "TransferConflict.h"
#include "TransferListingCache.h"
#include "TransferPauseGate.h"
#include "TransferProgress.h"
#include "TransferRequest.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk {

// Performs one transfer request: looks every source up, pre-counts bytes and files, refuses to put a folder
// into itself, asks when a name is taken, and copies or moves each item, with the provider's own copy and
// move inside one provider and by streaming chunks between providers. It honours the job's pause gate,
// cancellation and the bandwidth limiters, and reports progress (forced at item boundaries, otherwise at
// most every 0.1 seconds; never past the pre-counted totals). A copy across providers that fails or is
// cancelled keeps what arrived (the partial file goes with its writer; the files finished before it stay,
// with their folders); errors about an item written under its hidden name name the item itself.
// Every walk of the source (the count, the streaming copy, the removal after a move) enters folders through
// FolderWalkStep, so a source listing a folder inside itself, or endlessly deep, ends the run with an error.
// A copy across providers walks the listings its pre-count read, within a budget, so that a server's folders
// are listed once.
//
// run() blocks and must run on the job's own thread, never the main thread; the job's cancellation token is
// the thread's current one. One engine serves one run.
class TransferEngine {
public:
    // Called on the run's thread; blocks until the question is answered.
    using ConflictResolver = std::function<ConflictResolution(const TransferConflict&)>;
    // Gets a copy of the progress; called from the run's thread and from providers' threads.
    using ProgressReporter = std::function<void(const TransferProgress&)>;

    TransferEngine(TransferRequest request, ConflictResolver resolveConflict, ProgressReporter reportProgress,
                   std::shared_ptr<TransferPauseGate> pauseGate,
                   QList<std::shared_ptr<BandwidthLimiter>> bandwidthLimiters,
                   std::shared_ptr<MonotonicClock> clock = MonotonicClock::system());
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Performs the whole request once. Throws the first error met, which ends the run: a TransferError, a
    // provider's error, or CancellationError (cancelled job, or the answer Stop).
    void run();
    // How many listed items the pre-count keeps for the copy's walk (TransferListingCache); set before run().
    void setListingBudget(qsizetype items) { m_listings.setBudget(items); }

    // One entry per top-level item that reached its destination, also after a failure.
    [[nodiscard]] const QList<FileMove>& completedTransfers() const { return m_completedTransfers; }
    [[nodiscard]] const TransferProgress& progress() const { return m_progress; }
    // How many files are at the destination, complete, also after a failure: the pre-counted files of the
    // items that reached it, and those of an item cut short that arrived before the cut. Files written under
    // a hidden name that went again (Replace, Keep Both) are not counted.
    [[nodiscard]] qint64 arrivedFiles() const { return m_arrivedFiles; }

private:
    struct Counts {
        qint64 bytes = 0;
        qint64 files = 0;
    };

    [[nodiscard]] bool isSameProvider() const;
    // Whether the copy walks the source's listings itself (a stream copy across providers).
    [[nodiscard]] bool walksSourceListings() const;
    [[nodiscard]] bool shouldPreCount(const QList<FileItem>& items) const;
    // The provider's own measure where it has one and does the transfer itself, else measure().
    Counts measureTopLevel(const FileItem& item);
    Counts measure(const FileItem& item);
    void process(const FileItem& item);
    // A move onto itself is done at once; a copy onto itself takes a numbered name.
    void transferOntoItself(const FileItem& item);
    void countAsDone(const FileItem& item);
    void transferPlainly(const FileItem& item, const QString& destinationPath);
    void keepBoth(const FileItem& item);
    void replace(const FileItem& item, const QString& destinationPath);

    // The arriving item: begins it (forced report) and answers the counts to build on when it completes.
    Counts beginArriving(const FileItem& item, const QString& arrivingPath);
    void completeArriving(const FileItem& item, const Counts& before);
    // Puts the item's content at targetPath: the provider's own copy or move, or a copy across providers.
    void copyContent(const FileItem& item, const QString& targetPath);
    // After a move across providers: removes the source, except what could not be recreated.
    void removeMovedSource(const FileItem& item);
    void removeMovedChildren(const FolderWalkStep::Ptr& folder);
    void deleteQuietly(const QString& destinationPath);
    [[nodiscard]] static bool keepsExtension(const FileItem& item);
    // Refuses a name that cannot name an item in a folder.
    static void checkName(const QString& name);

    // Cross-provider copies (TransferEngineStreaming.cpp). Subfolders and files are streamed on several
    // threads where both providers take several streams; the fields they share are guarded by
    // m_streamingMutex.
    void copyAcrossProviders(const FileItem& item, const QString& destinationPath);
    void copyByStreaming(const FileItem& item, const QString& destinationPath);
    // The item's place in the walk: the positions in each listing from the top-level item down, so that
    // comparing places compares the items' order in the walk.
    using WalkPlace = QList<qsizetype>;
    // folder: the step of the item's own folder in the walk of the source (absent for the top-level item).
    void streamItem(ParallelTasks& tasks, const FileItem& item, const QString& destinationPath,
                    const FolderWalkStep::Ptr& folder, const WalkPlace& place);
    // Keeps the current failure when it comes before every one kept so far (cancellations are not kept).
    void noteStreamingFailure(const WalkPlace& place);
    void copyFile(const FileItem& item, const QString& destinationPath);
    void addStreamedBytes(qint64 byteCount);
    void throttle(qint64 byteCount);

    void report(bool force);
    [[nodiscard]] CopyProgressCallback makeProviderProgressCallback() const;
    void waitAtGate() const;

    TransferRequest m_request;
    ConflictResolver m_resolveConflict;
    ProgressReporter m_reportProgress;
    std::shared_ptr<TransferPauseGate> m_pauseGate;
    QList<std::shared_ptr<BandwidthLimiter>> m_bandwidthLimiters;
    std::shared_ptr<MonotonicClock> m_clock;
    CancellationToken m_token;

    QList<FileMove> m_completedTransfers;
    TransferProgress m_progress;
    QHash<QString, qint64> m_sizesInBytesByPath;
    QHash<QString, qint64> m_fileCountsByPath;
    TransferListingCache m_listings;
    std::optional<MonotonicClock::Instant> m_lastReportAt;
    qint64 m_completedBytesBeforeArrivingItem = 0;
    // Files finished by the current item's streamed copy (guarded by m_streamingMutex while it runs), and
    // the files that arrived in all.
    qint64 m_streamedFiles = 0;
    qint64 m_arrivedFiles = 0;
    std::mutex m_streamingMutex;
    // The failure met first in the walk's order among those of the streams, and its place.
    std::exception_ptr m_firstStreamingFailure;
    WalkPlace m_firstStreamingFailurePlace;
    // Source paths of a move across providers that stayed behind, and their names.
    QStringList m_keptAtSourcePaths;
    QStringList m_keptAtSourceNames;
};

} // namespace Pallesk
