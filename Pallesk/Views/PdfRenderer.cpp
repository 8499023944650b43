/*
 * Opens a PDF through Poppler and answers its page count or one page as an image. Both functions
 * open the file anew and let it go on return, so calls share no state. Failures, from a file that
 * does not open to a null image, come back as an absent value.
 */
#include "PdfRenderer.h"

#include "LocalFileDevice.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace Pallesk::PdfRenderer {

namespace {

// Poppler reads the device while it draws, so the open file lives as long as the document.
struct OpenDocument {
    // Declared before document and so destroyed after it, as members go in reverse order.
    std::unique_ptr<QFile> file;
    std::unique_ptr<Poppler::Document> document;

    explicit operator bool() const { return document != nullptr; }
    Poppler::Document* operator->() const { return document.get(); }
};

OpenDocument openDocument(const QString& path)
{
    OpenDocument open;
    open.file = LocalFileDevice::openForReading(path);
    if (!open.file)
        return open;
    auto document = Poppler::Document::load(open.file.get());
    // A locked document is dropped here: open.document stays null and the bool test answers false.
    if (!document || document->isLocked())
        return open;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    open.document = std::move(document);
    return open;
}

} // namespace

std::optional<int> pageCount(const QString& path)
{
    const auto document = openDocument(path);
    if (!document)
        return std::nullopt;
    return document->numPages();
}

std::optional<QImage> renderPage(const QString& path, int pageIndex, QSize box)
{
    if (box.isEmpty() || pageIndex < 0)
        return std::nullopt;
    const auto document = openDocument(path);
    if (!document || pageIndex >= document->numPages())
        return std::nullopt;
    const auto page = document->page(pageIndex);
    if (!page)
        return std::nullopt;
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty())
        return std::nullopt;
    // 72 points to the inch: the resolution at which the page just fits the box.
    const double scale = std::min(box.width() / points.width(), box.height() / points.height());
    // A page of 612 x 792 points in a box of 1224 x 1000 gives min(2.0, 1.26), so about 91 dots
    // per inch and an image of about 773 x 1000.
    const double dotsPerInch = 72.0 * scale;
    QImage image = page->renderToImage(dotsPerInch, dotsPerInch);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace Pallesk::PdfRenderer
