#include "SFTPSessionPool.h"

#include "Error.h"

namespace Pallesk {

SFTPSessionPool::Lease::Lease(std::shared_ptr<SFTPSessionPool> pool, size_t index,
                              std::shared_ptr<SFTPConnection> connection)
    : m_pool(std::move(pool)), m_index(index), m_connection(std::move(connection))
{}

SFTPSessionPool::Lease::~Lease()
{
    m_pool->release(m_index);
}

SFTPSessionPool::SFTPSessionPool(std::shared_ptr<SFTPConnection> main, Opener openExtra)
    : m_openExtra(std::move(openExtra))
{
    m_sessions.push_back({std::move(main), 0});
}

size_t SFTPSessionPool::leastBusySession() const
{
    size_t best = 0;
    for (size_t index = 1; index < m_sessions.size(); ++index) {
        const auto& session = m_sessions[index];
        if (!session.connection->isClosed() && session.streams < m_sessions[best].streams)
            best = index;
    }
    return best;
}

std::shared_ptr<SFTPSessionPool::Lease> SFTPSessionPool::lease(const std::shared_ptr<SFTPSessionPool>& pool,
                                                               size_t maximumSessions)
{
    const auto take = [&](size_t index) {
        auto& session = pool->m_sessions[index];
        ++session.streams;
        return std::make_shared<Lease>(pool, index, session.connection);
    };
    {
        std::lock_guard lock(pool->m_mutex);
        const size_t best = pool->leastBusySession();
        if (pool->m_sessions[best].streams == 0 || pool->m_extraSessionsFail ||
            pool->m_sessions.size() >= maximumSessions || !pool->m_openExtra)
            return take(best);
    }
    std::lock_guard opening(pool->m_openingMutex);
    {
        // Another stream may have opened one meanwhile.
        std::lock_guard lock(pool->m_mutex);
        const size_t best = pool->leastBusySession();
        if (pool->m_sessions[best].streams == 0 || pool->m_extraSessionsFail ||
            pool->m_sessions.size() >= maximumSessions)
            return take(best);
    }
    std::shared_ptr<SFTPConnection> opened;
    try {
        opened = pool->m_openExtra();
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // The main session serves every stream from now on.
    }
    std::lock_guard lock(pool->m_mutex);
    if (!opened) {
        pool->m_extraSessionsFail = true;
        return take(pool->leastBusySession());
    }
    pool->m_sessions.push_back({std::move(opened), 0});
    return take(pool->m_sessions.size() - 1);
}

void SFTPSessionPool::release(size_t index)
{
    std::lock_guard lock(m_mutex);
    --m_sessions[index].streams;
}

size_t SFTPSessionPool::sessionCount() const
{
    std::lock_guard lock(m_mutex);
    size_t open = 0;
    for (const auto& session : m_sessions)
        open += session.connection->isClosed() ? 0 : 1;
    return open;
}

void SFTPSessionPool::terminateExtraSessions()
{
    std::vector<std::shared_ptr<SFTPConnection>> extra;
    {
        std::lock_guard lock(m_mutex);
        for (size_t index = 1; index < m_sessions.size(); ++index)
            extra.push_back(m_sessions[index].connection);
    }
    for (const auto& connection : extra)
        connection->terminate();
}

} // namespace Pallesk
