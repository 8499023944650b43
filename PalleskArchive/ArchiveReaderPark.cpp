/*
 * Moves ownership of one parked reader in and out of a mutex-guarded slot.
 */
#include "ArchiveReaderPark.h"

#include <QMutexLocker>

namespace Pallesk {

void ArchiveReaderPark::park(Parked parked)
{
    const QMutexLocker lock(&m_mutex);
    m_parked = std::move(parked);
}

std::unique_ptr<ArchiveReader>
ArchiveReaderPark::take(qint64 ordinal, const std::optional<ArchiveIndexCache::FileIdentity>& identity)
{
    const QMutexLocker lock(&m_mutex);
    // An equal ordinal is refused too, since that member may be partly read; a refusal leaves the
    // reader parked.
    if (!m_parked.reader || m_parked.ordinal >= ordinal || m_parked.identity != identity || !identity)
        return nullptr;
    auto reader = std::move(m_parked.reader);
    m_parked = {};
    return reader;
}

} // namespace Pallesk
