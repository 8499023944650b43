#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace Pallesk {

// The prepared contents of a local file for the preview window: an image, the pages of a PDF, the start of a
// text file, or nothing (the window then shows the item's icon and facts). Loaded on a worker.
struct PreviewContent {
    enum class Kind { facts, image, pdf, text };

    // Text files are shown up to this many bytes.
    static constexpr qint64 textLimit = 512 * 1024;
    // PDF pages drawn for one preview.
    static constexpr int pageLimit = 30;

    Kind kind = Kind::facts;
    QImage image;
    QList<QImage> pages;
    int pageCount = 0;
    QString text;
    bool isTruncated = false;

    // Blocking; box is the size (device pixels) images and pages are fitted into. Throws CancellationError
    // when the current job is cancelled.
    [[nodiscard]] static PreviewContent load(const QString& path, QSize box);
};

} // namespace Pallesk
