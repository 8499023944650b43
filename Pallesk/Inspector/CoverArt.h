#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Pallesk {

// The cover picture of a local audio file: its embedded front cover (FLAC, MP3, M4A) or the artwork of its
// metadata, fitted into a square of maxSide pixels; none without one. Blocking: on a worker; stops with
// CancellationError when the current job is cancelled.
[[nodiscard]] std::optional<QImage> loadCoverArt(const QString& path, int maxSide);

} // namespace Pallesk
