/*
 * Tells new keys from repeated ones, keeping m_inOrder strictly ascending so that the binary
 * search over it stays valid.
 */
#include "S3DistinctKeys.h"

#include <algorithm>

namespace Pallesk {

bool S3DistinctKeys::take(const QString& key)
{
    if (m_inOrder.isEmpty() || m_inOrder.last() < key) {
        m_inOrder.append(key);
        return true;
    }
    if (std::binary_search(m_inOrder.cbegin(), m_inOrder.cend(), key) || m_others.contains(key))
        return false;
    m_others.insert(key);
    return true;
}

} // namespace Pallesk
