#pragma once

#include "ListingProgress.h"

#include <QtGlobal>

namespace Pallesk {

// The sizes the S3 provider works with. The service's own limits are the defaults; tests lower them to
// stream with small objects.
struct S3Limits {
    // The largest object one CopyObject copies; larger ones are streamed through a reader and a writer.
    qint64 largeObjectLimit = 5'368'709'120;
    // The size of one ranged read.
    qint64 chunkSize = 8 * 1024 * 1024;
    // The smallest part of a multipart upload (every part but the last has the part size).
    qint64 partSize = 16 * 1024 * 1024;
    // The most parts one upload may have.
    qint64 maximumPartCount = 10'000;
    // The largest object S3 stores.
    qint64 maximumObjectSize = 5 * 1024LL * 1024 * 1024 * 1024;
    // Ranged reads and part uploads in flight at once.
    int requestsInFlight = 4;
    // DeleteObjects batches of one deletion in flight at once.
    int deletesInFlight = 4;
    // The most keys and folders one listing gathers (a folder listing, or every object under a prefix).
    qint64 listedItemsLimit = ListingProgress::mostItems;

    // The part size for an upload of the expected size: the part size, or larger so that the object fits in
    // the part count (rounded up to a MiB).
    [[nodiscard]] qint64 partSizeFor(qint64 expectedSize) const
    {
        constexpr qint64 mebibyte = 1024 * 1024;
        const qint64 needed = (expectedSize + maximumPartCount - 1) / maximumPartCount;
        const qint64 rounded = (needed + mebibyte - 1) / mebibyte * mebibyte;
        return qMax(partSize, rounded);
    }
};

} // namespace Pallesk
