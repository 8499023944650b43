#pragma once

#include "ArchiveError.h"

#include <QString>

#include <optional>

namespace Pallesk {

// Keeps an extraction out of the last few percent of the file system it writes to: before the work, the
// sizes an archive declares must fit above that reserve; while it runs, the free space is watched and the
// work is stopped once it falls into the reserve, so an archive that unpacks far beyond its declared or
// guessed size (a "zip bomb") never fills the disk. A new archive, whose size is known only once it is
// written and which cannot grow past its items, keeps no reserve: its tool does not start on a full disk and
// is stopped once the disk is full. Without an answer from the file system nothing is checked. Thread-safe
// (it only reads).
class ArchiveSpaceGuard {
public:
    // What is written, which the errors name: an archive's files unpacked, or a new archive.
    enum class Work { extraction, creation };

    // folderPath: a folder on the file system that receives the files; archiveName: named in the errors.
    ArchiveSpaceGuard(QString folderPath, QString archiveName, Work work = Work::extraction);

    // Throws ArchiveError::toolFailed when that many more bytes would reach into the reserve: "There isn’t
    // enough space to extract “a.zip”: its files take 2 GB, and 1 GB is free on the disk." (extractions).
    void checkRoomFor(qint64 bytes) const;
    // Throws ArchiveError::toolFailed once the free space is within the reserve: "There isn’t enough space
    // to extract “a.zip”: the disk was almost full, so the extraction was stopped and nothing of it was
    // kept."; for a new archive, once the disk is full (isFull): fullDiskError().
    void check() const;
    // Whether the file system has no room left for another write: less free space for this process than a
    // write that failed for want of it may leave unused (1 MiB, or a sixteenth of a smaller file system),
    // or no inode left for a new file. False when the file system does not tell.
    [[nodiscard]] bool isFull() const;
    // The fewest bytes whose writing makes the disk full (isFull): 0 when it is full, none when the file
    // system does not tell.
    [[nodiscard]] std::optional<qint64> bytesBeforeFull() const;
    // "“Archive.zip” couldn’t be created because the disk is full."
    [[nodiscard]] ArchiveError fullDiskError() const;

    // The bytes kept free on a file system of that capacity: 2 % of it, at least 16 MiB (as the free space
    // is read between writes, not before each), at most an eighth of the capacity and never more than
    // 1 GiB.
    [[nodiscard]] static qint64 reserveFor(qint64 capacity);

    struct Space {
        qint64 capacity = 0;
        qint64 available = 0;
        // The file system's inodes and those this process may still take; 0 and 0 where it has no count
        // of them.
        qint64 inodes = 0;
        qint64 availableInodes = 0;
    };
    // The file system's size and the bytes (and inodes) this process may still take there; none when it
    // cannot tell.
    [[nodiscard]] static std::optional<Space> spaceOf(const QString& folderPath);

private:
    [[nodiscard]] QString notEnoughSpace() const;

    QString m_folderPath;
    QString m_archiveName;
    Work m_work;
};

} // namespace Pallesk
