/*
 * Turns a local file into contents the preview can show, choosing a loader by the MIME type found
 * from the file's name and data. The loaders fill one PreviewContent, and whatever fails or
 * matches no loader stays at the default kind, facts. Cancellation is checked at the start, before
 * each PDF page and at the end, where it throws.
 */
#include "PreviewContent.h"

#include "CancellationToken.h"
#include "FileTypeResolver.h"
#include "LocalFileDevice.h"
#include "PdfRenderer.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace Pallesk {

namespace {

bool loadImage(const QString& path, QSize box, PreviewContent& content)
{
    auto file = LocalFileDevice::openForReading(path);
    if (!file)
        return false;
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Larger images are scaled while they are read: 4000 x 1000 in a box of 800 x 600 becomes 800
    // x 200. The minimum of 1 keeps a very thin image from being scaled to no height or width.
    if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return false;
    content.kind = PreviewContent::Kind::image;
    content.image = std::move(image);
    return true;
}

bool loadPdf(const QString& path, QSize box, PreviewContent& content)
{
    const auto count = PdfRenderer::pageCount(path);
    if (!count || *count < 1)
        return false;
    content.kind = PreviewContent::Kind::pdf;
    content.pageCount = *count;
    // Pages fill the width of the box; their height follows the page.
    const QSize pageBox(box.width(), box.width() * 4);
    for (int index = 0; index < std::min(*count, PreviewContent::pageLimit); ++index) {
        checkCancelled();
        // A page that cannot be drawn is left out; the load fails only when none could be drawn.
        if (auto page = PdfRenderer::renderPage(path, index, pageBox))
            content.pages << *page;
    }
    content.isTruncated = *count > PreviewContent::pageLimit;
    return !content.pages.isEmpty();
}

bool loadText(const QString& path, PreviewContent& content)
{
    auto file = LocalFileDevice::openForReading(path);
    if (!file)
        return false;
    const QByteArray bytes = file->read(PreviewContent::textLimit);
    content.kind = PreviewContent::Kind::text;
    QStringDecoder decoder(QStringDecoder::Utf8);
    content.text = decoder.decode(bytes);
    // Bytes left after the limited read mean that the text shown is just the start.
    content.isTruncated = !file->atEnd();
    return true;
}

} // namespace

PreviewContent PreviewContent::load(const QString& path, QSize box)
{
    checkCancelled();
    PreviewContent content;
    auto file = LocalFileDevice::openForReading(path);
    if (!file)
        return content;
    const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFileNameAndData(path.section(QLatin1Char('/'), -1), file.get());
    // Detection is done with the file; the loaders open the path again themselves.
    file.reset();
    if (type.inherits(QStringLiteral("application/pdf"))) {
        // loadPdf sets the kind and page count before it draws, so its failure has to be undone.
        // The other loaders change content only once they have succeeded.
        if (!loadPdf(path, box, content))
            content = PreviewContent();
    } else if (type.name().startsWith(QLatin1String("image/"))) {
        loadImage(path, box, content);
    } else if (FileTypeResolver::isPlainTextType(type)) {
        loadText(path, content);
    }
    checkCancelled();
    return content;
}

} // namespace Pallesk
