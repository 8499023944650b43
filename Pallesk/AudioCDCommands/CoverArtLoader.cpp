/*
 * Picks one source by the file's place or suffix and gives back the picture found there. A file on
 * an audio CD needs the disc's lookup, whose store is asked on the main thread while the worker
 * blocks and watches for cancellation; other files are read on the calling thread.
 */
#include "CoverArtLoader.h"

#include "AudioCDInfoStore.h"
#include "AudioCDVolumes.h"
#include "CancellationToken.h"
#include "FLACCoverReader.h"
#include "Jobs.h"
#include "VideoFrameReader.h"

#include <chrono>
#include <future>
#include <memory>

namespace Pallesk::CoverArtLoader {

namespace {

// Asks the store on the main thread and waits here for its answer.
AudioCDInfo waitForInfo(const AudioCDVolume& volume)
{
    // Shared with the callback, which may still come after this function has given up on a
    // cancellation or the deadline.
    auto promise = std::make_shared<std::promise<AudioCDInfo>>();
    std::future<AudioCDInfo> answer = promise->get_future();
    AudioCDInfoStore* store = &AudioCDInfoStore::shared();
    Jobs::deliver(store, [store, volume, promise] {
        store->info(volume, store, [promise](const AudioCDInfo& info) { promise->set_value(info); });
    });
    // A lookup makes two requests of at most a minute's silence each; past that the program is going away.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    // Waiting in short steps lets a cancellation through within about 50 ms.
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        checkCancelled();
        // Empty info has no cover data, so the caller ends up with no picture.
        if (std::chrono::steady_clock::now() > deadline)
            return {};
    }
    return answer.get();
}

} // namespace

std::optional<QImage> fittedImage(const QByteArray& bytes, int maxSide)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    // Pictures are only made smaller: at maxSide 300, 1000 × 500 becomes 300 × 150 and 200 × 100
    // stays. A maxSide of 0 or less sets no limit.
    if (maxSide > 0 && (image.width() > maxSide || image.height() > maxSide))
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> loadFLACCover(const QString& path, int maxSide)
{
    const auto bytes = FLACCoverReader::frontCover(path);
    return bytes ? fittedImage(*bytes, maxSide) : std::nullopt;
}

std::optional<QImage> loadCoverArt(const QString& path, int maxSide)
{
    if (const auto volume = AudioCDVolumes::shared().containing(path)) {
        const AudioCDInfo info = waitForInfo(*volume);
        return info.coverJPEGData ? fittedImage(*info.coverJPEGData, maxSide) : std::nullopt;
    }
    if (path.toLower().endsWith(QStringLiteral(".flac")))
        return loadFLACCover(path, maxSide);
    return VideoFrameReader::embeddedPicture(path, maxSide);
}

} // namespace Pallesk::CoverArtLoader
