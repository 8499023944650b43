#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Pallesk {

// One still picture of a local media file, read in process with FFmpeg: the embedded cover picture of an
// audio file (a FLAC, MP3 or M4A front cover), else a video frame from a tenth into the film. Blocking, and
// cancelled through the current job's token; never call on the main thread.
namespace VideoFrameReader {

// The picture scaled to fit a square of maxSide pixels (aspect kept); absent when the file has no picture.
// Throws CancellationError when the current job is cancelled.
[[nodiscard]] std::optional<QImage> picture(const QString& path, int maxSide);
// The embedded cover picture alone, never a video frame; absent without one. Throws CancellationError when
// the current job is cancelled.
[[nodiscard]] std::optional<QImage> embeddedPicture(const QString& path, int maxSide);

} // namespace VideoFrameReader

} // namespace Pallesk
