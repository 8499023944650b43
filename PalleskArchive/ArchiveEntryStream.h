#pragma once

#include "ArchiveReader.h"
#include "PullStream.h"

#include <QByteArray>
#include <QMutex>

#include <memory>
#include <optional>

namespace Pallesk {

// The bytes of one archive member as a stream: the first pull opens a pass over the archive and skips to
// the member (by its ordinal when the index gives one, so the later of two members of one path is read);
// a failed opening is tried again on the next pull. The libarchive handle lives as long as the stream.
class ArchiveEntryStream final : public PullStream<QByteArray> {
public:
    ArchiveEntryStream(QString archivePath, std::optional<QString> passphrase, QString entryPath,
                       std::optional<qint64> ordinal);

    std::optional<QByteArray> next() override;

private:
    void openReader();

    QString m_archivePath;
    std::optional<QString> m_passphrase;
    QString m_entryPath;
    std::optional<qint64> m_ordinal;
    QMutex m_mutex;
    std::unique_ptr<ArchiveReader> m_reader;
};

} // namespace Pallesk
