#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace Pallesk {

// The inspector's picture of a local file (an image, a PDF's first page, a film's frame or an audio file's
// cover), fitted into box (device pixels) and never larger. Blocking: on a worker; stops with
// CancellationError when the current job is cancelled.
[[nodiscard]] std::optional<QImage> previewThumbnail(const QString& path, QSize box);

} // namespace Pallesk
