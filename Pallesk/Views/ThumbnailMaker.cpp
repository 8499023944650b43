#include "ThumbnailMaker.h"

#include "CancellationToken.h"
#include "LocalFileDevice.h"
#include "PdfRenderer.h"
#include "VideoFrameReader.h"

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
#include "FLACCoverReader.h"
#endif

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

namespace Pallesk::ThumbnailMaker {

namespace {

std::optional<QImage> imageThumbnail(QIODevice* device, int pixelSize)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Readers that know their size decode straight into the small image (JPEG does so cheaply).
    if (size.isValid() && (size.width() > pixelSize || size.height() > pixelSize))
        reader.setScaledSize(size.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > pixelSize || image.height() > pixelSize)
        image = image.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> imageThumbnail(const QString& path, int pixelSize)
{
    auto file = LocalFileDevice::openForReading(path);
    if (!file)
        return std::nullopt;
    return imageThumbnail(file.get(), pixelSize);
}

std::optional<QImage> mediaThumbnail(const QString& path, const QMimeType& type, int pixelSize)
{
#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
    // A FLAC file's own picture list, whose front cover is the one the inspector shows too (FFmpeg would
    // give the first picture, a back cover as well). Told by its content, as the kind is.
    if (type.inherits(QStringLiteral("audio/flac"))) {
        auto file = LocalFileDevice::openForReading(path);
        const auto bytes = file ? FLACCoverReader::frontCover(*file) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        return imageThumbnail(&buffer, pixelSize);
    }
#else
    Q_UNUSED(type)
#endif
    return VideoFrameReader::picture(path, pixelSize);
}

std::optional<QImage> pdfThumbnail(const QString& path, int pixelSize)
{
    auto page = PdfRenderer::renderPage(path, 0, QSize(pixelSize, pixelSize));
    if (!page)
        return std::nullopt;
    // A page is drawn on white, as paper, so transparent pages do not vanish on dark backgrounds.
    QImage paper(page->size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    paper.setDevicePixelRatio(page->devicePixelRatio());
    QPainter painter(&paper);
    painter.drawImage(0, 0, *page);
    painter.end();
    return paper;
}

// The file's type from its content and name; an invalid type (of no kind) when it cannot be opened.
QMimeType mimeTypeOf(const QString& path)
{
    const QMimeDatabase database;
    const QString name = path.section(QLatin1Char('/'), -1);
    auto file = LocalFileDevice::openForReading(path);
    if (!file)
        return {};
    return database.mimeTypeForFileNameAndData(name, file.get());
}

Kind kindOfType(const QMimeType& type)
{
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::pdf;
    const QString typeName = type.name();
    if (typeName.startsWith(QLatin1String("image/")))
        return Kind::image;
    if (typeName.startsWith(QLatin1String("video/")) || typeName.startsWith(QLatin1String("audio/")))
        return Kind::media;
    return Kind::none;
}

} // namespace

Kind kindOf(const QString& path)
{
    return kindOfType(mimeTypeOf(path));
}

std::optional<QImage> make(const QString& path, int pixelSize)
{
    checkCancelled();
    const QMimeType type = mimeTypeOf(path);
    std::optional<QImage> result;
    switch (kindOfType(type)) {
    case Kind::image:
        result = imageThumbnail(path, pixelSize);
        break;
    case Kind::pdf:
        result = pdfThumbnail(path, pixelSize);
        break;
    case Kind::media:
        result = mediaThumbnail(path, type, pixelSize);
        break;
    case Kind::none:
        break;
    }
    checkCancelled();
    return result;
}

} // namespace Pallesk::ThumbnailMaker
