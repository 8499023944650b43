/*
 * Pairs one index with the file identity it was stored under and returns it only for an equal
 * identity. Callers take the identity first, look up, and after a miss store under that same
 * identity.
 */
#include "ArchiveIndexCache.h"

#include "LocalPath.h"

#include <QMutexLocker>

#include <sys/stat.h>

namespace Pallesk {

std::optional<ArchiveIndexCache::FileIdentity> ArchiveIndexCache::identityOf(const QString& archivePath)
{
    struct stat status {};
    // stat follows symbolic links, so the identity is that of the link's target.
    if (::stat(LocalPath::toBytes(archivePath).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<qint64>(status.st_dev), static_cast<qint64>(status.st_ino),
                        static_cast<qint64>(status.st_size), static_cast<qint64>(status.st_mtim.tv_sec),
                        static_cast<qint64>(status.st_mtim.tv_nsec)};
}

std::shared_ptr<const ArchiveIndex>
ArchiveIndexCache::cachedIndex(const std::optional<FileIdentity>& identity)
{
    const QMutexLocker lock(&m_mutex);
    if (!m_index || m_identity != identity)
        return nullptr;
    return m_index;
}

void ArchiveIndexCache::store(std::shared_ptr<const ArchiveIndex> index,
                              const std::optional<FileIdentity>& identity)
{
    // Index and identity change under one lock, so no lookup sees a mismatched pair.
    const QMutexLocker lock(&m_mutex);
    m_index = std::move(index);
    m_identity = identity;
}

} // namespace Pallesk
