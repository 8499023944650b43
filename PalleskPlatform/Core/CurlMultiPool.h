#pragma once

#include <mutex>
#include <vector>

typedef void CURLM;

namespace Pallesk {

// The libcurl multi handles of one HTTP session that no transfer uses now, kept for the next transfers: a
// new handle costs a socket pair for its wake-ups and its clean-up, which adds up over many small requests.
// Each transfer takes a handle of its own for as long as it lives; the pool may be used from many threads.
class CurlMultiPool {
public:
    CurlMultiPool() = default;
    CurlMultiPool(const CurlMultiPool&) = delete;
    CurlMultiPool& operator=(const CurlMultiPool&) = delete;
    ~CurlMultiPool();

    // A handle holding no transfer, or nullptr when none can be made.
    [[nodiscard]] CURLM* take();
    // A handle whose transfer has been removed from it.
    void giveBack(CURLM* multi);

private:
    std::mutex m_mutex;
    std::vector<CURLM*> m_idle;
};

} // namespace Pallesk
