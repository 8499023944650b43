/*
 * Makes a thumbnail bounded by the box's longer side, then shrinks it in proportion if either side
 * still exceeds the box.
 */
#include "PreviewThumbnail.h"

#include "ThumbnailMaker.h"

namespace Pallesk {

std::optional<QImage> previewThumbnail(const QString& path, QSize box)
{
    auto image = ThumbnailMaker::make(path, std::max(box.width(), box.height()));
    if (image && (image->width() > box.width() || image->height() > box.height()))
        *image = image->scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Pallesk
