/*
 * Reads a disc's track starts through libcdio, works out where its audio ends, and maps host names
 * to device paths. readTableOfContents works from the path it is given and doesn't consult the
 * map. devicePath and setDevicePaths share that map under one mutex, so replacing it affects only
 * later path lookups.
 */
#include "AudioCDDrive.h"

#include <QMutex>

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <memory>

namespace Pallesk {

namespace AudioCDDrive {

namespace {

// Blocks between the end of the audio session and a data track of the next one.
constexpr qint64 sessionGapBlocks = 11400;

// Lets unique_ptr close the device on each early return.
struct CdIoDeleter {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};

QMutex& deviceMapMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QString>& deviceMap()
{
    static QHash<QString, QString> map;
    return map;
}

} // namespace

std::optional<AudioCDTableOfContents> readTableOfContents(const QString& devicePath)
{
    cdio_loglevel_default = CDIO_LOG_ERROR;
    const QByteArray device = devicePath.toLocal8Bit();
    const std::unique_ptr<CdIo_t, CdIoDeleter> cdio(cdio_open(device.constData(), DRIVER_UNKNOWN));
    if (!cdio)
        return std::nullopt;
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return std::nullopt;
    AudioCDTableOfContents table;
    std::optional<qint64> laterDataStart;
    // An int counter can't wrap as the narrow track_t could.
    for (int number = first; number < first + count; ++number) {
        const lba_t start = cdio_get_track_lba(cdio.get(), track_t(number));
        // One track without a known start rejects the whole table, since a gap would falsify the
        // neighbouring track's length.
        if (start == CDIO_INVALID_LBA)
            return std::nullopt;
        // Only the first data track after the last audio track counts (a mixed-mode disc's data track 1
        // is followed by audio).
        if (cdio_get_track_format(cdio.get(), track_t(number)) == TRACK_FORMAT_AUDIO) {
            table.startBlocksByTrackNumber.insert(number, start);
            laterDataStart.reset();
        } else if (!table.startBlocksByTrackNumber.isEmpty() && !laterDataStart) {
            laterDataStart = start;
        }
    }
    if (table.startBlocksByTrackNumber.isEmpty())
        return std::nullopt;
    const lba_t leadOut = cdio_get_track_lba(cdio.get(), CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LBA)
        return std::nullopt;
    table.firstTrackNumber = table.startBlocksByTrackNumber.firstKey();
    table.lastTrackNumber = table.startBlocksByTrackNumber.lastKey();
    // With audio tracks 1 and 2 and a data track 3 starting at block 200000, the audio ends at
    // 188600, not at the disc's lead-out.
    table.leadOutBlock = laterDataStart ? *laterDataStart - sessionGapBlocks : qint64(leadOut);
    return table;
}

QString devicePath(const QString& host)
{
    {
        // The lock is held until the path has been copied into the return value.
        const QMutexLocker lock(&deviceMapMutex());
        if (const auto found = deviceMap().constFind(host); found != deviceMap().cend())
            return *found;
    }
    return QStringLiteral("/dev/") + host;
}

void setDevicePaths(QHash<QString, QString> pathsByHost)
{
    const QMutexLocker lock(&deviceMapMutex());
    // The map is replaced whole: hosts missing from the new one fall back to /dev/.
    deviceMap() = std::move(pathsByHost);
}

} // namespace AudioCDDrive

} // namespace Pallesk
