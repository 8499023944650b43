#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace Pallesk {

// Pages of a local PDF file drawn in process (poppler). Blocking: never call on the main thread.
namespace PdfRenderer {

// The number of pages; absent when the file is not a readable, unlocked PDF.
[[nodiscard]] std::optional<int> pageCount(const QString& path);

// The page (from 0) drawn to fit inside box (device pixels), aspect kept; absent when it cannot be drawn.
[[nodiscard]] std::optional<QImage> renderPage(const QString& path, int pageIndex, QSize box);

} // namespace PdfRenderer

} // namespace Pallesk
