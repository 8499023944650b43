#include "CurlMultiPool.h"

#include <curl/curl.h>

namespace Pallesk {

namespace {
// More transfers than this at once are rare; the handles beyond it go when their transfers end.
constexpr size_t keptHandles = 16;
} // namespace

CurlMultiPool::~CurlMultiPool()
{
    for (CURLM* multi : m_idle)
        curl_multi_cleanup(multi);
}

CURLM* CurlMultiPool::take()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            CURLM* multi = m_idle.back();
            m_idle.pop_back();
            return multi;
        }
    }
    return curl_multi_init();
}

void CurlMultiPool::giveBack(CURLM* multi)
{
    if (!multi)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < keptHandles) {
            m_idle.push_back(multi);
            return;
        }
    }
    curl_multi_cleanup(multi);
}

} // namespace Pallesk
