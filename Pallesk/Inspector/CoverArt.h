#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Pallesk {

// The cover picture of a local audio file: the looked-up cover of a CD's track, else its embedded front cover
// (FLAC, MP3, M4A), fitted into a square of maxSide pixels; none without one. Blocking: on a worker; stops
// with CancellationError when the current job is cancelled.
[[nodiscard]] std::optional<QImage> loadCoverArt(const QString& path, int maxSide);

} // namespace Pallesk
