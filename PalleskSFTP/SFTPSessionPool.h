#pragma once

#include "SFTPConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Pallesk {

// The SFTP sessions that a provider's file streams run on. One session's ssh client and server handle every
// packet one after another, so files in flight at once beyond the first go to sessions of their own, up to
// the number asked: a stream leases the session that carries the fewest streams, and a session is opened
// only when every open one carries a stream already. Extra sessions log in without asking anything (ssh in
// batch mode): when the first one cannot, every stream stays on the main session. The main session is the
// provider's own; listings and changes never come here.
class SFTPSessionPool {
public:
    // Opens one more session; throws when it cannot.
    using Opener = std::function<std::shared_ptr<SFTPConnection>()>;

    // A stream's hold on its session, for as long as the stream lives.
    class Lease {
    public:
        Lease(std::shared_ptr<SFTPSessionPool> pool, size_t index,
              std::shared_ptr<SFTPConnection> connection);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        [[nodiscard]] const std::shared_ptr<SFTPConnection>& connection() const { return m_connection; }

    private:
        std::shared_ptr<SFTPSessionPool> m_pool;
        size_t m_index;
        std::shared_ptr<SFTPConnection> m_connection;
    };

    SFTPSessionPool(std::shared_ptr<SFTPConnection> main, Opener openExtra);
    SFTPSessionPool(const SFTPSessionPool&) = delete;
    SFTPSessionPool& operator=(const SFTPSessionPool&) = delete;

    // A session for one more stream, with at most maximumSessions open. A failure to open an extra session
    // is no failure of the stream (a cancellation is).
    [[nodiscard]] static std::shared_ptr<Lease> lease(const std::shared_ptr<SFTPSessionPool>& pool,
                                                      size_t maximumSessions);
    // The sessions open now, the main one included.
    [[nodiscard]] size_t sessionCount() const;
    // Ends every extra session.
    void terminateExtraSessions();

private:
    struct Session {
        std::shared_ptr<SFTPConnection> connection;
        int streams = 0;
    };
    // Under the lock: the open session carrying the fewest streams (a closed extra one is skipped).
    [[nodiscard]] size_t leastBusySession() const;
    void release(size_t index);

    Opener m_openExtra;
    mutable std::mutex m_mutex;
    std::vector<Session> m_sessions;
    bool m_extraSessionsFail = false;
    // Held while an extra session opens, so that streams starting together open one at a time.
    std::mutex m_openingMutex;
};

} // namespace Pallesk
