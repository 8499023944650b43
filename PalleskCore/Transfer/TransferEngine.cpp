#include "TransferEngine.h"

#include "AvailableName.h"
#include "Error.h"
#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "FolderWalkStep.h"
#include "PartialCopyError.h"
#include "ProviderPath.h"
#include "TransferError.h"
#include "TransferHiddenName.h"

#include <algorithm>
#include <atomic>

namespace Pallesk {

namespace {
constexpr auto reportInterval = std::chrono::milliseconds(100);

void ignoreProgress(const CopyProgress&) {}

bool containsOrIs(const QStringList& paths, const QString& ancestor)
{
    return std::any_of(paths.begin(), paths.end(),
                       [&](const QString& path) { return ProviderPath::isSameOrDescendant(path, ancestor); });
}

// Counts never pass the pre-counted totals, also when an item grew after it was measured: the run's, and
// the arriving item's share of them.
void capToTotals(TransferProgress& progress, qint64 completedBytesBeforeArrivingItem)
{
    if (progress.arrivingItemPath && progress.arrivingItemTotalBytes > 0) {
        progress.arrivingItemCompletedBytes =
            std::min(progress.arrivingItemCompletedBytes, progress.arrivingItemTotalBytes);
        progress.completedBytes = std::min(progress.completedBytes, completedBytesBeforeArrivingItem +
                                                                        progress.arrivingItemTotalBytes);
    }
    if (progress.totalBytes > 0)
        progress.completedBytes = std::min(progress.completedBytes, progress.totalBytes);
    if (progress.totalFiles > 0)
        progress.completedFiles = std::min(progress.completedFiles, progress.totalFiles);
}

// An error about an item under its hidden name names the item the user knows: shownPath, and what lies
// inside it.
[[noreturn]] void rethrowNaming(const QString& hiddenPath, const QString& shownPath)
{
    try {
        throw;
    } catch (const FileSystemProviderError& error) {
        if (!ProviderPath::isSameOrDescendant(error.path(), hiddenPath))
            throw;
        auto named = FileSystemProviderError(error.kind(), shownPath + error.path().mid(hiddenPath.size()),
                                             error.reason());
        throw named.withDetails(error.details().value_or(QString()));
    } catch (const PartialCopyError& error) {
        // What was left keeps its record; only the words about the cause change.
        std::exception_ptr cause;
        try {
            std::rethrow_exception(error.cause());
        } catch (...) {
            try {
                rethrowNaming(hiddenPath, shownPath);
            } catch (...) {
                cause = std::current_exception();
            }
        }
        throw PartialCopyError(cause, error.name());
    }
}
} // namespace

TransferEngine::TransferEngine(TransferRequest request, ConflictResolver resolveConflict,
                               ProgressReporter reportProgress, std::shared_ptr<TransferPauseGate> pauseGate,
                               QList<std::shared_ptr<BandwidthLimiter>> bandwidthLimiters,
                               std::shared_ptr<MonotonicClock> clock)
    : m_request(std::move(request)), m_resolveConflict(std::move(resolveConflict)),
      m_reportProgress(std::move(reportProgress)), m_pauseGate(std::move(pauseGate)),
      m_bandwidthLimiters(std::move(bandwidthLimiters)), m_clock(std::move(clock))
{}

bool TransferEngine::isSameProvider() const
{
    return m_request.sourceProvider->id() == m_request.destinationProvider->id();
}

void TransferEngine::run()
{
    m_token = CurrentCancellation::token();
    QList<FileItem> items;
    for (const auto& path : m_request.sourcePaths) {
        auto item = m_request.sourceProvider->item(path);
        // The item's name is only used for its destination, so a requested name simply replaces it.
        if (const auto name = m_request.destinationNames.constFind(path);
            name != m_request.destinationNames.cend())
            item.name = *name;
        items.append(std::move(item));
    }
    m_progress.totalItems = items.size();

    if (shouldPreCount(items)) {
        for (const auto& item : items) {
            const auto counts = measureTopLevel(item);
            m_sizesInBytesByPath.insert(item.path, counts.bytes);
            m_fileCountsByPath.insert(item.path, counts.files);
            m_progress.totalBytes += counts.bytes;
            m_progress.totalFiles += counts.files;
        }
    }
    report(true);

    for (const auto& item : items) {
        waitAtGate();
        checkCancelled();
        process(item);
    }
    m_progress.currentItemName.reset();
    report(true);

    // A move that had to leave something behind must not look like a complete one.
    if (!m_keptAtSourceNames.isEmpty())
        throw TransferError::itemsKeptAtSource(m_keptAtSourceNames);
}

bool TransferEngine::walksSourceListings() const
{
    if (isSameProvider())
        return false;
    const bool exports = dynamic_cast<LocalExporting*>(m_request.sourceProvider.get()) &&
                         m_request.destinationProvider->isLocal() && m_request.kind == TransferKind::copy;
    return !exports;
}

bool TransferEngine::shouldPreCount(const QList<FileItem>& items) const
{
    if (items.isEmpty())
        return false;
    if (!isSameProvider() || m_request.kind == TransferKind::copy)
        return true;
    return std::any_of(items.begin(), items.end(), [&](const FileItem& item) {
        return m_request.sourceProvider->areOnDifferentVolumes(item.path, m_request.destinationFolder);
    });
}

TransferEngine::Counts TransferEngine::measureTopLevel(const FileItem& item)
{
    auto* measuring = dynamic_cast<TransferMeasuring*>(m_request.sourceProvider.get());
    if (!isSameProvider() || !measuring)
        return measure(item);
    checkCancelled();
    const auto measured = measuring->measureForTransfer(item.path);
    return {measured.bytes, measured.files};
}

TransferEngine::Counts TransferEngine::measure(const FileItem& item)
{
    if (!item.isDirectory || item.isSymbolicLink)
        return {item.sizeInBytes.value_or(0), 1};
    // The listings are read on as many threads as the source takes streams, as the copy will.
    ParallelTasks tasks(m_request.sourceProvider->simultaneousStreams());
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> files{0};
    const bool keepsListings = walksSourceListings();
    std::function<void(const FolderWalkStep::Ptr&)> add = [&](const FolderWalkStep::Ptr& folder) {
        checkCancelled();
        const auto children = m_request.sourceProvider->contentsOfFolder(folder->path());
        if (keepsListings)
            m_listings.keep(folder->path(), children);
        for (const auto& child : children) {
            if (!child.isDirectory || child.isSymbolicLink) {
                bytes += child.sizeInBytes.value_or(0);
                files += 1;
                continue;
            }
            auto step = FolderWalkStep::enter(folder, child.path);
            if (!tasks.offer([&add, step] { add(step); }))
                add(step);
        }
    };
    tasks.run([&] { add(FolderWalkStep::start(item.path)); });
    return {bytes.load(), files.load()};
}

void TransferEngine::checkName(const QString& name)
{
    if (!FileNaming::isUsableListedName(name))
        throw TransferError::invalidName(name);
}

bool TransferEngine::keepsExtension(const FileItem& item)
{
    return !item.isDirectory || item.isPackage;
}

void TransferEngine::process(const FileItem& item)
{
    checkName(item.name);
    const auto destinationPath = ProviderPath::join(m_request.destinationFolder, item.name);
    m_progress.currentItemName = item.name;
    m_progress.currentFileName.reset();
    report(true);

    const bool same = isSameProvider();
    if (same && item.isDirectory && destinationPath != item.path &&
        ProviderPath::isSameOrDescendant(destinationPath, item.path))
        throw TransferError::destinationInsideSource(item.name);
    if (same && destinationPath == item.path) {
        transferOntoItself(item);
        return;
    }

    const auto existing = m_request.destinationProvider->existingItem(destinationPath);
    if (!existing) {
        transferPlainly(item, destinationPath);
        return;
    }
    // The same item reached by another path (through a link to its folder): replacing it would remove the
    // item itself.
    if (same && m_request.sourceProvider->isSameItem(item.path, destinationPath)) {
        transferOntoItself(item);
        return;
    }
    switch (m_resolveConflict(TransferConflict{item, *existing, destinationPath})) {
    case ConflictResolution::keepBoth:
        keepBoth(item);
        return;
    case ConflictResolution::replace:
        replace(item, destinationPath);
        return;
    case ConflictResolution::skip:
        countAsDone(item);
        return;
    case ConflictResolution::stop:
        break;
    }
    throw CancellationError();
}

void TransferEngine::transferOntoItself(const FileItem& item)
{
    if (m_request.kind == TransferKind::move)
        countAsDone(item);
    else
        keepBoth(item);
}

void TransferEngine::countAsDone(const FileItem& item)
{
    m_progress.completedItems += 1;
    m_progress.completedBytes += m_sizesInBytesByPath.value(item.path);
    m_progress.completedFiles += m_fileCountsByPath.value(item.path);
    report(true);
}

void TransferEngine::transferPlainly(const FileItem& item, const QString& destinationPath)
{
    const auto before = beginArriving(item, destinationPath);
    try {
        copyContent(item, destinationPath);
        removeMovedSource(item);
    } catch (...) {
        // What arrived of the item stays: its finished files and the folders made for them.
        m_arrivedFiles += m_streamedFiles;
        throw;
    }
    completeArriving(item, before);
    m_completedTransfers.append({item.path, destinationPath});
}

// The numbered name is claimed, not only probed: the item is written under a hidden name and then moved
// onto the first numbered name that is still free when the move happens (moves never replace an item).
void TransferEngine::keepBoth(const FileItem& item)
{
    const auto& folder = m_request.destinationFolder;
    const auto& destination = m_request.destinationProvider;
    const bool keepsExt = keepsExtension(item);
    const auto probed = FileNaming::availableName(item.name, folder, keepsExt, *destination);
    const auto before = beginArriving(item, probed);
    QString finalPath;
    if (isSameProvider() && m_request.kind == TransferKind::move) {
        finalPath =
            FileNaming::createWithAvailableName(item.name, folder, keepsExt, [&](const QString& candidate) {
                m_request.sourceProvider->moveItem(item.path, candidate, makeProviderProgressCallback());
            });
    } else {
        const auto hiddenPath = ProviderPath::join(folder, TransferHiddenName::make(item.name));
        try {
            copyContent(item, hiddenPath);
        } catch (...) {
            deleteQuietly(hiddenPath);
            rethrowNaming(hiddenPath, probed);
        }
        try {
            CurrentCancellation::Scope shielded{CancellationToken()};
            finalPath = FileNaming::createWithAvailableName(
                item.name, folder, keepsExt, [&](const QString& candidate) {
                    destination->moveItem(hiddenPath, candidate, ignoreProgress);
                });
        } catch (...) {
            deleteQuietly(hiddenPath);
            throw;
        }
        removeMovedSource(item);
    }
    completeArriving(item, before);
    m_completedTransfers.append({item.path, finalPath});
}

// The existing item is removed only once the new one is complete under a hidden name. Once the old item is
// to go, the two last steps run to their end even when the job is cancelled meanwhile.
void TransferEngine::replace(const FileItem& item, const QString& destinationPath)
{
    const auto& folder = m_request.destinationFolder;
    const auto& destination = m_request.destinationProvider;
    const auto hiddenName = TransferHiddenName::make(item.name);
    const auto hiddenPath = ProviderPath::join(folder, hiddenName);
    const auto before = beginArriving(item, destinationPath);
    try {
        copyContent(item, hiddenPath);
    } catch (...) {
        deleteQuietly(hiddenPath);
        rethrowNaming(hiddenPath, destinationPath);
    }
    {
        CurrentCancellation::Scope shielded{CancellationToken()};
        try {
            destination->deleteItem(destinationPath);
            destination->moveItem(hiddenPath, destinationPath, ignoreProgress);
        } catch (const std::exception& error) {
            throw TransferError::replacementKeptAside(item.name, hiddenName, folder, errorDescription(error));
        }
    }
    removeMovedSource(item);
    completeArriving(item, before);
    m_completedTransfers.append({item.path, destinationPath});
}

TransferEngine::Counts TransferEngine::beginArriving(const FileItem& item, const QString& arrivingPath)
{
    m_progress.arrivingItemPath = arrivingPath;
    m_progress.arrivingItemCompletedBytes = 0;
    m_progress.arrivingItemTotalBytes = m_sizesInBytesByPath.value(item.path);
    m_progress.arrivingItemIsFolder = item.isFolder();
    m_completedBytesBeforeArrivingItem = m_progress.completedBytes;
    report(true);
    return {m_progress.completedBytes, m_progress.completedFiles};
}

void TransferEngine::completeArriving(const FileItem& item, const Counts& before)
{
    m_progress.completedItems += 1;
    m_progress.completedBytes = before.bytes + m_sizesInBytesByPath.value(item.path);
    m_progress.completedFiles = before.files + m_fileCountsByPath.value(item.path);
    m_progress.arrivingItemPath.reset();
    m_progress.arrivingItemIsFolder = false;
    m_arrivedFiles += m_fileCountsByPath.value(item.path);
    report(true);
}

void TransferEngine::copyContent(const FileItem& item, const QString& targetPath)
{
    const bool copies = m_request.kind == TransferKind::copy;
    if (isSameProvider()) {
        if (copies)
            m_request.sourceProvider->copyItem(item.path, targetPath, makeProviderProgressCallback());
        else
            m_request.sourceProvider->moveItem(item.path, targetPath, makeProviderProgressCallback());
        return;
    }
    // A failure or a cancel leaves what arrived: the partial file goes with its writer, and the files
    // finished before it stay complete with their folders.
    m_streamedFiles = 0;
    if (copies)
        copyAcrossProviders(item, targetPath);
    else
        copyByStreaming(item, targetPath);
}

// Once the copy is whole, the source goes whole: a cancellation meanwhile (the user's, or the end of the
// application) does not cut the removal short, which would leave the rest of a moved item looking like one
// the move never reached.
void TransferEngine::removeMovedSource(const FileItem& item)
{
    if (m_request.kind != TransferKind::move || isSameProvider())
        return;
    CurrentCancellation::Scope shielded{CancellationToken()};
    if (!containsOrIs(m_keptAtSourcePaths, item.path)) {
        m_request.sourceProvider->deleteItem(item.path);
        return;
    }
    if (item.isDirectory && !item.isSymbolicLink)
        removeMovedChildren(FolderWalkStep::start(item.path));
}

void TransferEngine::removeMovedChildren(const FolderWalkStep::Ptr& folder)
{
    for (const auto& child : m_request.sourceProvider->contentsOfFolder(folder->path())) {
        if (!containsOrIs(m_keptAtSourcePaths, child.path))
            m_request.sourceProvider->deleteItem(child.path);
        else if (child.isDirectory && !child.isSymbolicLink)
            removeMovedChildren(FolderWalkStep::enter(folder, child.path));
    }
}

void TransferEngine::deleteQuietly(const QString& destinationPath)
{
    CurrentCancellation::Scope shielded{CancellationToken()};
    try {
        m_request.destinationProvider->deleteItem(destinationPath);
    } catch (...) {
        // Nothing may have been created there yet; the original failure is what counts.
    }
}

void TransferEngine::report(bool force)
{
    const auto now = m_clock->now();
    if (!force && m_lastReportAt && now - *m_lastReportAt < reportInterval)
        return;
    m_lastReportAt = now;
    if (m_progress.arrivingItemPath)
        m_progress.arrivingItemCompletedBytes =
            m_progress.completedBytes - m_completedBytesBeforeArrivingItem;
    capToTotals(m_progress, m_completedBytesBeforeArrivingItem);
    if (m_reportProgress)
        m_reportProgress(m_progress);
}

// A provider's own copy, move or export reports on a thread of its own: the callback pauses that thread
// while the gate is closed and adds the provider's counts to a copy of the progress taken at the call. It
// never touches the engine's fields.
CopyProgressCallback TransferEngine::makeProviderProgressCallback() const
{
    struct Pacing {
        std::mutex lock;
        std::optional<MonotonicClock::Instant> lastReportAt;
    };
    return [pacing = std::make_shared<Pacing>(), snapshot = m_progress, gate = m_pauseGate,
            reporter = m_reportProgress, clock = m_clock, token = m_token,
            beforeArriving = m_completedBytesBeforeArrivingItem](const CopyProgress& reported) {
        if (gate)
            gate->blockWhilePaused(token);
        {
            std::lock_guard lock(pacing->lock);
            const auto now = clock->now();
            if (pacing->lastReportAt && now - *pacing->lastReportAt < reportInterval)
                return;
            pacing->lastReportAt = now;
        }
        auto copy = snapshot;
        copy.completedBytes += reported.copiedBytes;
        copy.completedFiles += reported.copiedFiles;
        if (reported.currentFileName)
            copy.currentFileName = reported.currentFileName;
        copy.arrivingItemCompletedBytes = reported.copiedBytes;
        capToTotals(copy, beforeArriving);
        if (reporter)
            reporter(copy);
    };
}

void TransferEngine::waitAtGate() const
{
    if (m_pauseGate)
        m_pauseGate->waitWhilePaused();
}

} // namespace Pallesk
