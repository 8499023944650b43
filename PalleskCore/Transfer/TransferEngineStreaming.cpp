// The transfer engine's copies between providers of different identity.
#include "TransferEngine.h"

#include "Error.h"
#include "ExpectedLengthStream.h"
#include "ParallelTasks.h"
#include "ProviderPath.h"

#include <algorithm>

namespace Pallesk {

void TransferEngine::copyAcrossProviders(const FileItem& item, const QString& destinationPath)
{
    auto* exporter = dynamic_cast<LocalExporting*>(m_request.sourceProvider.get());
    if (exporter && m_request.destinationProvider->isLocal()) {
        exporter->exportItem(item.path, destinationPath, makeProviderProgressCallback());
        return;
    }
    copyByStreaming(item, destinationPath);
}

void TransferEngine::copyByStreaming(const FileItem& item, const QString& destinationPath)
{
    const auto streams = std::min(m_request.sourceProvider->simultaneousStreams(),
                                  m_request.destinationProvider->simultaneousStreams());
    {
        std::lock_guard lock(m_streamingMutex);
        m_firstStreamingFailure = nullptr;
        m_firstStreamingFailurePlace.clear();
    }
    // Every thread has stopped before a failure comes out, so that what the copy made can be removed.
    ParallelTasks tasks(streams);
    try {
        tasks.run([&] { streamItem(tasks, item, destinationPath, nullptr, {}); });
    } catch (const CancellationError&) {
        // The first failure stops the other streams: the one reported is the first in the walk's order,
        // unless the job itself was cancelled.
        std::lock_guard lock(m_streamingMutex);
        if (!m_firstStreamingFailure || m_token.isCancelled())
            throw;
        std::rethrow_exception(m_firstStreamingFailure);
    } catch (...) {
        // A stream that fails once the job was cancelled fails because of it (its connection closed, its
        // server told to stop): the job ends as cancelled, never as a failure the user did not cause.
        if (m_token.isCancelled())
            throw CancellationError();
        std::lock_guard lock(m_streamingMutex);
        if (!m_firstStreamingFailure)
            throw;
        std::rethrow_exception(m_firstStreamingFailure);
    }
}

void TransferEngine::noteStreamingFailure(const WalkPlace& place)
{
    auto failure = std::current_exception();
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return;
    } catch (...) {
    }
    std::lock_guard lock(m_streamingMutex);
    if (m_firstStreamingFailure && !(place < m_firstStreamingFailurePlace))
        return;
    m_firstStreamingFailure = std::move(failure);
    m_firstStreamingFailurePlace = place;
}

void TransferEngine::streamItem(ParallelTasks& tasks, const FileItem& item, const QString& destinationPath,
                                const FolderWalkStep::Ptr& folder, const WalkPlace& place)
{
    waitAtGate();
    checkCancelled();
    if (item.isSymbolicLink && item.isDirectory) {
        // Neither followed nor created. A move must then keep it where it is.
        if (m_request.kind == TransferKind::move) {
            std::lock_guard lock(m_streamingMutex);
            m_keptAtSourcePaths.append(item.path);
            m_keptAtSourceNames.append(item.name);
        }
        return;
    }
    if (!item.isDirectory) {
        try {
            copyFile(item, destinationPath);
        } catch (...) {
            noteStreamingFailure(place);
            throw;
        }
        return;
    }
    FolderWalkStep::Ptr step;
    QList<FileItem> children;
    try {
        step = folder ? FolderWalkStep::enter(folder, item.path) : FolderWalkStep::start(item.path);
        // Below the top, the folder goes into one this walk has just made.
        if (folder)
            m_request.destinationProvider->createFolderInFolderItMade(destinationPath);
        else
            m_request.destinationProvider->createFolder(destinationPath);
        // The pre-count's listing where it kept one: the copy carries what was counted.
        if (auto counted = m_listings.take(item.path))
            children = std::move(*counted);
        else
            children = m_request.sourceProvider->contentsOfFolder(item.path);
    } catch (...) {
        noteStreamingFailure(place);
        throw;
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto& child = children[i];
        auto childPlace = place;
        childPlace.append(i);
        try {
            checkName(child.name);
        } catch (...) {
            noteStreamingFailure(childPlace);
            throw;
        }
        auto childPath = ProviderPath::join(destinationPath, child.name);
        // A subfolder or file goes to another thread when one is free; otherwise this thread takes it.
        const auto streamChild = [this, &tasks, child, childPath, step, childPlace] {
            streamItem(tasks, child, childPath, step, childPlace);
        };
        if (!(child.isDirectory && child.isSymbolicLink) && tasks.offer(streamChild))
            continue;
        streamItem(tasks, child, childPath, step, childPlace);
    }
}

// One chunk in hand at a time: wait at the gate, test for cancellation, write, count and report, then pay
// for the chunk by sleeping as long as the slowest limiter asks. Every failure after the writer was opened
// cancels it, which removes the partial file; a source that ends short of the size the item was listed
// with is such a failure.
void TransferEngine::copyFile(const FileItem& item, const QString& destinationPath)
{
    // A link's listed size is the link's own, not its target's: neither side is held to it.
    auto stream = ExpectedLengthStream::forItem(m_request.sourceProvider->readContents(item.path), item);
    auto writer = m_request.destinationProvider->makeSizedWriter(destinationPath,
                                                                 ExpectedLengthStream::expectedSizeOf(item));
    {
        std::lock_guard lock(m_streamingMutex);
        m_progress.currentFileName = item.name;
    }
    try {
        while (auto chunk = stream->next()) {
            waitAtGate();
            checkCancelled();
            writer->write(*chunk);
            addStreamedBytes(chunk->size());
            throttle(chunk->size());
        }
        writer->finish();
    } catch (...) {
        writer->cancel();
        throw;
    }
    std::lock_guard lock(m_streamingMutex);
    m_progress.currentFileName = item.name;
    m_progress.completedFiles += 1;
    m_streamedFiles += 1;
    report(false);
}

void TransferEngine::addStreamedBytes(qint64 byteCount)
{
    std::lock_guard lock(m_streamingMutex);
    m_progress.completedBytes += byteCount;
    report(false);
}

void TransferEngine::throttle(qint64 byteCount)
{
    if (m_bandwidthLimiters.isEmpty())
        return;
    const auto now = m_clock->now();
    auto longest = MonotonicClock::Duration::zero();
    for (const auto& limiter : m_bandwidthLimiters)
        longest = std::max(longest, limiter->delay(byteCount, now));
    if (longest > MonotonicClock::Duration::zero())
        m_clock->sleepUntil(now + longest);
}

} // namespace Pallesk
