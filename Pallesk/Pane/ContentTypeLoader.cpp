/*
 * Looks up content types in batches through background jobs and hands each batch's results over
 * together. request queues a path and schedules the first batch, startBatch launches one job per
 * path, and batchAnswered counts the answers and starts the next batch. Ten queued paths run as 4,
 * 4 and 2. Callbacks carry the generation they were made in, and reset raises it, so late ones
 * change nothing.
 */
#include "ContentTypeLoader.h"

namespace Pallesk {

ContentTypeLoader::ContentTypeLoader(CurrentProviderID currentProviderID, Apply apply, QObject* parent)
    : QObject(parent), m_currentProviderID(std::move(currentProviderID)), m_apply(std::move(apply))
{
}

bool ContentTypeLoader::request(const FileSystemProviderPtr& provider, const QString& path)
{
    if (m_requested.contains(path))
        return false;
    m_requested.insert(path);
    m_pending.append(path);
    if (!m_isRunning) {
        m_isRunning = true;
        m_provider = provider;
        // The loader starts on the next pass of the event loop, so the rows shown together share batches.
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation)
                    startBatch();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void ContentTypeLoader::reset()
{
    // Raised because cancelling alone may come too late for a callback that is already on its way.
    ++m_generation;
    for (const auto& job : std::as_const(m_inFlight))
        job.cancel();
    m_inFlight.clear();
    m_outstanding = 0;
    m_resolved.clear();
    m_isRunning = false;
    m_provider.reset();
    m_pending.clear();
    m_requested.clear();
}

void ContentTypeLoader::startBatch()
{
    if (m_pending.isEmpty() || !m_provider) {
        m_isRunning = false;
        m_provider.reset();
        return;
    }
    const QStringList batch = m_pending.mid(0, batchSize);
    m_pending.remove(0, batch.size());
    m_resolved.clear();
    m_inFlight.clear();
    m_outstanding = int(batch.size());
    const quint64 generation = m_generation;
    for (const auto& path : batch) {
        // The job holds its own reference, so the provider outlives a reset that drops m_provider.
        auto provider = m_provider;
        m_inFlight.append(Jobs::run(
            this, [provider, path] { return provider->contentType(path); },
            [this, generation, path](JobResult<std::optional<QString>>& result) {
                if (generation != m_generation)
                    return;
                if (result.hasValue() && result.get())
                    m_resolved.insert(path, *result.get());
                batchAnswered(generation);
            }));
    }
}

void ContentTypeLoader::batchAnswered(quint64 generation)
{
    if (--m_outstanding > 0 || generation != m_generation)
        return;
    m_inFlight.clear();
    if (!m_provider || m_provider->id() != m_currentProviderID()) {
        // The pane moved to another source; the queue waits for the next listing's reset.
        m_isRunning = false;
        m_provider.reset();
        return;
    }
    // Emptied before m_apply runs, since that callback may call back into this object.
    const auto resolved = std::exchange(m_resolved, {});
    if (!resolved.isEmpty())
        m_apply(resolved);
    // If m_apply led to a reset, a new run may already be scheduled, and going on here would start
    // a second one beside it.
    if (generation == m_generation)
        startBatch();
}

} // namespace Pallesk
