#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Pallesk {

// The cover picture of a file, fitted into a square of maxSide pixels: for a file on an audio CD the disc's
// looked-up front cover (nothing else is tried; nothing with lookups off), for a FLAC file its PICTURE block
// (the front cover first), else the picture embedded in the media file (never a video frame). Blocking: on a
// worker; waiting for a CD's lookup ends with CancellationError when the current job is cancelled.
namespace CoverArtLoader {

[[nodiscard]] std::optional<QImage> loadCoverArt(const QString& path, int maxSide);
[[nodiscard]] std::optional<QImage> loadFLACCover(const QString& path, int maxSide);
// The bytes decoded as an image and fitted; none when they do not decode.
[[nodiscard]] std::optional<QImage> fittedImage(const QByteArray& bytes, int maxSide);

} // namespace CoverArtLoader

} // namespace Pallesk
