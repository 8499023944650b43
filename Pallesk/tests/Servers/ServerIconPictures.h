#pragma once

// Looking at the pictures of saved servers: keeping them as artefacts and counting their pixels of a colour.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdlib>

namespace Pallesk::Testing {

// Writes the picture to the build's artefact folder, to be looked at.
inline void keepArtefact(const QPixmap& picture, const QString& name)
{
    const QString folder = QStringLiteral(PALLESK_ARTEFACTS_DIR "/server-icons");
    QDir().mkpath(folder);
    picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// How many pixels are drawn in nearly this colour (anti-aliased edges aside).
inline int pixelsOf(const QPixmap& picture, const QColor& color)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 8 &&
                std::abs(pixel.green() - color.green()) < 8 && std::abs(pixel.blue() - color.blue()) < 8)
                ++count;
        }
    }
    return count;
}

} // namespace Pallesk::Testing
