#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Pallesk {

// Makes the thumbnail of one local file in process: images through QImageReader, the first page of a PDF
// through poppler, the cover picture or a frame of audio and video files through FFmpeg, except a FLAC
// file's cover, which is its front cover (FLACCoverReader, the inspector's choice) where the audio-CD module
// is built. Blocking; runs on a worker and stops with CancellationError when the current job is cancelled.
namespace ThumbnailMaker {

// Which maker a file goes to, from its content and name.
enum class Kind { none, image, pdf, media };

[[nodiscard]] Kind kindOf(const QString& path);

// The thumbnail fitted into a square of pixelSize pixels; absent for files without one.
[[nodiscard]] std::optional<QImage> make(const QString& path, int pixelSize);

} // namespace ThumbnailMaker

} // namespace Pallesk
