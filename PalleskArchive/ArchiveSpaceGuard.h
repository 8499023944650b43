#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// Keeps an extraction out of the last few percent of the file system it writes to: before the work, the
// sizes an archive declares must fit above that reserve; while it runs, the free space is watched and the
// work is stopped once it falls into the reserve, so an archive that unpacks far beyond its declared or
// guessed size (a "zip bomb") never fills the disk. Without an answer from the file system nothing is
// checked. Thread-safe (it only reads).
class ArchiveSpaceGuard {
public:
    // folderPath: a folder on the file system that receives the files; archiveName: named in the errors.
    ArchiveSpaceGuard(QString folderPath, QString archiveName);

    // Throws ArchiveError::toolFailed when that many more bytes would reach into the reserve.
    void checkRoomFor(qint64 bytes) const;
    // Throws ArchiveError::toolFailed once the free space is within the reserve.
    void check() const;

    // The bytes kept free on a file system of that capacity: 2 % of it, at least 16 MiB (as the free space
    // is read between writes, not before each), at most an eighth of the capacity and never more than
    // 1 GiB.
    [[nodiscard]] static qint64 reserveFor(qint64 capacity);

    struct Space {
        qint64 capacity = 0;
        qint64 available = 0;
    };
    // The file system's size and the bytes this process may still write there; none when it cannot tell.
    [[nodiscard]] static std::optional<Space> spaceOf(const QString& folderPath);

private:
    QString m_folderPath;
    QString m_archiveName;
};

} // namespace Pallesk
