#pragma once

#include "ArchiveIndexCache.h"
#include "ArchiveReader.h"
#include "ArchiveReaderPark.h"
#include "PullStream.h"

#include <QByteArray>
#include <QMutex>

#include <memory>
#include <optional>

namespace Pallesk {

// The bytes of one archive member as a stream: the first pull opens a pass over the archive and skips to
// the member (by its ordinal when the index gives one, so the later of two members of one path is read);
// a failed opening is tried again on the next pull. The libarchive handle lives as long as the stream, and
// is then parked for a stream of a later member (ArchiveReaderPark).
class ArchiveEntryStream final : public PullStream<QByteArray> {
public:
    // park: where a reader of an earlier stream may wait, and where this one leaves its reader; may be null.
    ArchiveEntryStream(QString archivePath, std::optional<QString> passphrase, QString entryPath,
                       std::optional<qint64> ordinal, std::shared_ptr<ArchiveReaderPark> park = nullptr);
    ~ArchiveEntryStream() override;

    std::optional<QByteArray> next() override;

private:
    void openReader();

    QString m_archivePath;
    std::optional<QString> m_passphrase;
    QString m_entryPath;
    std::optional<qint64> m_ordinal;
    std::shared_ptr<ArchiveReaderPark> m_park;
    std::optional<ArchiveIndexCache::FileIdentity> m_identity;
    QMutex m_mutex;
    std::unique_ptr<ArchiveReader> m_reader;
};

} // namespace Pallesk
