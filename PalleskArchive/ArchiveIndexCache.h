#pragma once

#include "ArchiveIndex.h"

#include <QMutex>

#include <memory>
#include <optional>

namespace Pallesk {

// The last index of one archive file, kept in memory while the file stays the same one: same device and
// inode, same size, same modification time to the nanosecond (a replacement made within the same second,
// or by `cp -p`, reads the archive again). The lock is held only to look up or store, never while reading;
// two misses at once each read, and the one stored last stays.
class ArchiveIndexCache {
public:
    struct FileIdentity {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;

        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    // The file's identity now; none when it cannot be read.
    [[nodiscard]] static std::optional<FileIdentity> identityOf(const QString& archivePath);

    // The cached index when it was read from a file of this identity (two absent identities match).
    [[nodiscard]] std::shared_ptr<const ArchiveIndex>
    cachedIndex(const std::optional<FileIdentity>& identity);
    void store(std::shared_ptr<const ArchiveIndex> index, const std::optional<FileIdentity>& identity);

private:
    QMutex m_mutex;
    std::shared_ptr<const ArchiveIndex> m_index;
    std::optional<FileIdentity> m_identity;
};

} // namespace Pallesk
