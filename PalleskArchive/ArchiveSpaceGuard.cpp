/*
 * Compares the free space statvfs reports with a threshold and turns a shortfall into an error
 * that names the archive. spaceOf takes a new reading at each call, and no result is kept between
 * calls. checkRoomFor and an extraction’s check measure against reserveFor, while a creation’s
 * check goes through isFull to the lower limit in bytesBeforeFull.
 */
#include "ArchiveSpaceGuard.h"

#include "ArchiveError.h"
#include "ByteCountFormatter.h"
#include "LocalPath.h"

#include <algorithm>
#include <cerrno>

#include <sys/statvfs.h>

namespace Pallesk {

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

} // namespace

ArchiveSpaceGuard::ArchiveSpaceGuard(QString folderPath, QString archiveName, Work work)
    : m_folderPath(std::move(folderPath)), m_archiveName(std::move(archiveName)), m_work(work)
{}

QString ArchiveSpaceGuard::notEnoughSpace() const
{
    const QString verb = m_work == Work::creation ? QStringLiteral("create") : QStringLiteral("extract");
    return QStringLiteral("There isn’t enough space to ") + verb + QStringLiteral(" “") + m_archiveName +
           QStringLiteral("”: ");
}

qint64 ArchiveSpaceGuard::reserveFor(qint64 capacity)
{
    // The 16 MiB floor outweighs the fiftieth below 800 MiB, and the eighth undercuts that floor
    // below 128 MiB: 64 MiB keeps 8 MiB free. From 50 GiB on, the 1 GiB cap holds.
    const qint64 share = std::max(capacity / 50, 16 * mebibyte);
    return std::min({share, capacity / 8, 1024 * mebibyte});
}

std::optional<ArchiveSpaceGuard::Space> ArchiveSpaceGuard::spaceOf(const QString& folderPath)
{
    struct statvfs status {};
    int result;
    do {
        result = ::statvfs(LocalPath::toBytes(folderPath).constData(), &status);
    } while (result != 0 && errno == EINTR);
    if (result != 0 || status.f_frsize == 0 || status.f_blocks == 0)
        return std::nullopt;
    // Block counts are in units of f_frsize, not f_bsize; f_bavail leaves out the blocks set aside
    // for privileged processes.
    const auto unit = qint64(status.f_frsize);
    return Space{qint64(status.f_blocks) * unit, qint64(status.f_bavail) * unit, qint64(status.f_files),
                 qint64(status.f_favail)};
}

void ArchiveSpaceGuard::checkRoomFor(qint64 bytes) const
{
    const auto space = spaceOf(m_folderPath);
    // With 5 GiB free and a reserve of 1 GiB, 4 GiB still pass, 4.5 GiB get the "almost full"
    // error and 6 GiB the plain one. The difference is signed, so free space already below the
    // reserve makes it negative instead of wrapping.
    if (!space || bytes <= space->available - reserveFor(space->capacity))
        return;
    const QString taken = QStringLiteral("its files take ") + ByteCountFormatter::string(bytes);
    const QString free = ByteCountFormatter::string(space->available);
    if (bytes > space->available)
        throw ArchiveError::toolFailed(notEnoughSpace() + taken + QStringLiteral(", and ") + free +
                                       QStringLiteral(" is free on the disk."));
    throw ArchiveError::toolFailed(notEnoughSpace() + taken +
                                   QStringLiteral(", which would leave the disk almost full (") + free +
                                   QStringLiteral(" is free)."));
}

void ArchiveSpaceGuard::check() const
{
    // A new archive keeps no reserve: it cannot grow past what its items hold, and it is often made to win
    // room on a nearly full disk.
    if (m_work == Work::creation) {
        if (isFull())
            throw fullDiskError();
        return;
    }
    const auto space = spaceOf(m_folderPath);
    if (!space || space->available >= reserveFor(space->capacity))
        return;
    throw ArchiveError::toolFailed(
        notEnoughSpace() +
        QStringLiteral(
            "the disk was almost full, so the extraction was stopped and nothing of it was kept."));
}

bool ArchiveSpaceGuard::isFull() const
{
    // An empty optional compares unequal to 0, so a file system that gives no answer counts as not
    // full.
    return bytesBeforeFull() == 0;
}

std::optional<qint64> ArchiveSpaceGuard::bytesBeforeFull() const
{
    const auto space = spaceOf(m_folderPath);
    if (!space)
        return std::nullopt;
    const qint64 least = std::min(mebibyte, space->capacity / 16);
    if (space->available < least || (space->inodes > 0 && space->availableInodes == 0))
        return 0;
    // Exactly the least amount left is not yet full, hence the extra byte: with 3 MiB free and a
    // least of 1 MiB, it takes 2 MiB and one byte. The result is thus at least 1 here, and 0 only
    // ever means full.
    return space->available - least + 1;
}

ArchiveError ArchiveSpaceGuard::fullDiskError() const
{
    const QString outcome =
        m_work == Work::creation ? QStringLiteral("created") : QStringLiteral("extracted");
    return ArchiveError::toolFailed(quotedName(m_archiveName) + QStringLiteral(" couldn’t be ") + outcome +
                                    QStringLiteral(" because the disk is full."));
}

} // namespace Pallesk
