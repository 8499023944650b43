#include "ArchiveEntryStream.h"

#include "CancellationToken.h"
#include "FileSystemProviderError.h"

#include <QMutexLocker>

namespace Pallesk {

ArchiveEntryStream::ArchiveEntryStream(QString archivePath, std::optional<QString> passphrase,
                                       QString entryPath, std::optional<qint64> ordinal,
                                       std::shared_ptr<ArchiveReaderPark> park)
    : m_archivePath(std::move(archivePath)), m_passphrase(std::move(passphrase)),
      m_entryPath(std::move(entryPath)), m_ordinal(ordinal), m_park(std::move(park))
{}

ArchiveEntryStream::~ArchiveEntryStream()
{
    if (m_park && m_reader && m_ordinal)
        m_park->park({std::move(m_reader), *m_ordinal, m_identity});
}

std::optional<QByteArray> ArchiveEntryStream::next()
{
    const QMutexLocker lock(&m_mutex);
    checkCancelled();
    if (!m_reader)
        openReader();
    QByteArray chunk = m_reader->readChunk();
    if (chunk.isEmpty())
        return std::nullopt;
    return chunk;
}

void ArchiveEntryStream::openReader()
{
    std::unique_ptr<ArchiveReader> reader;
    if (m_park && m_ordinal) {
        m_identity = ArchiveIndexCache::identityOf(m_archivePath);
        reader = m_park->take(*m_ordinal, m_identity);
    }
    if (!reader)
        reader = ArchiveReader::open(m_archivePath, m_passphrase);
    while (auto entry = reader->nextEntry()) {
        checkCancelled();
        if (entry->path != m_entryPath)
            continue;
        if (m_ordinal && entry->ordinal != *m_ordinal)
            continue;
        m_reader = std::move(reader);
        return;
    }
    throw FileSystemProviderError::notFound(u'/' + m_entryPath);
}

} // namespace Pallesk
