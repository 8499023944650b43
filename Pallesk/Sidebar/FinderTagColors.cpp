/*
 * Turns tag colours into paint and tag names into colours. tagColor feeds both dot painters, where
 * an absent colour means a ring instead of a filled disc. label is the text that makeFileTag
 * matches names against, so a changed label also changes which names get a colour. tagDotsSize and
 * drawTagDots share maximumDots and overlapFraction, which keeps the measured size equal to the
 * painted extent, and makeTagDotsImage relies on that. The painters restore the painter state they
 * change.
 */
#include "FinderTagColors.h"

#include "Defaults.h"
#include "SystemColors.h"

#include <QPainter>

namespace Pallesk::FinderTagColors {

namespace {

constexpr qsizetype maximumDots = 3;
constexpr qreal overlapFraction = 0.45;

QString capitalized(const char* name)
{
    // Needs a non-empty Latin-1 name, because the first character is read without a test.
    QString text = QString::fromLatin1(name);
    text[0] = text.at(0).toUpper();
    return text;
}

FileTag labelledTag(FileTagColor color)
{
    return FileTag{label(color), color};
}

} // namespace

std::optional<QColor> tagColor(FileTagColor color)
{
    switch (color) {
    case FileTagColor::none:
        return std::nullopt;
    case FileTagColor::gray:
        return QColor(SystemColors::gray);
    case FileTagColor::green:
        return QColor(SystemColors::green);
    case FileTagColor::purple:
        return QColor(SystemColors::purple);
    case FileTagColor::blue:
        return QColor(SystemColors::blue);
    case FileTagColor::yellow:
        return QColor(SystemColors::yellow);
    case FileTagColor::red:
        return QColor(SystemColors::red);
    case FileTagColor::orange:
        return QColor(SystemColors::orange);
    }
    // Reached by a value that has no case above, which then counts as colourless.
    return std::nullopt;
}

QString label(FileTagColor color)
{
    switch (color) {
    case FileTagColor::none:
        return capitalized("none");
    case FileTagColor::gray:
        return capitalized("gray");
    case FileTagColor::green:
        return capitalized("green");
    case FileTagColor::purple:
        return capitalized("purple");
    case FileTagColor::blue:
        return capitalized("blue");
    case FileTagColor::yellow:
        return capitalized("yellow");
    case FileTagColor::red:
        return capitalized("red");
    case FileTagColor::orange:
        return capitalized("orange");
    }
    return {};
}

void drawTagDot(QPainter& painter, FileTagColor color, const QRectF& rect, const QColor& outlineColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto fill = tagColor(color)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*fill);
        painter.drawEllipse(rect);
    } else {
        painter.setPen(QPen(outlineColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        // A pen stroke is centred on its path, so the inset is half of the 1.5 pen width and the
        // ring stays inside rect.
        painter.drawEllipse(rect.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter.restore();
}

QPixmap tagDotImage(FileTagColor color, int side, const QColor& outlineColor, qreal devicePixelRatio)
{
    // Sized in device pixels: side 12 at ratio 2 gives 24 by 24. With the ratio set on the image,
    // the painting below still works in units of 12.
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared before the dot is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTagDot(painter, color, QRectF(0, 0, side, side).adjusted(1, 1, -1, -1), outlineColor);
    return image;
}

QSizeF tagDotsSize(qsizetype count, qreal diameter)
{
    const qsizetype drawn = std::min(count, maximumDots);
    // No dots give the default QSizeF, whose sides are -1 and which isEmpty() reports as empty.
    if (drawn == 0)
        return {};
    // step is the overlapped width, not the advance. At diameter 10 it is 4.5, each further dot
    // adds 5.5, and three dots are 10 + 2 × 5.5 = 21 wide.
    const qreal step = overlapFraction * diameter;
    return {diameter + (diameter - step) * qreal(drawn - 1), diameter};
}

void drawTagDots(QPainter& painter, const QList<FileTag>& tags, const QPointF& origin, qreal diameter,
                 const QColor& background, const QColor& outlineColor)
{
    // Five tags start at index 2 and keep 2, 3 and 4; three or fewer start at 0.
    const QList<FileTag> drawn = tags.mid(std::max<qsizetype>(0, tags.size() - maximumDots));
    const qreal step = overlapFraction * diameter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype index = 0; index < drawn.size(); ++index) {
        const QRectF square(origin.x() + qreal(index) * (diameter - step), origin.y(), diameter, diameter);
        // Dots are painted left to right, so this background disc covers the right part of the
        // previous dot before the tag's own colour goes on top.
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawEllipse(square);
        if (const auto fill = tagColor(drawn.at(index).color)) {
            painter.setBrush(*fill);
            painter.drawEllipse(square.adjusted(1, 1, -1, -1));
        } else {
            painter.setPen(QPen(outlineColor, 1.5));
            painter.setBrush(Qt::NoBrush);
            // The 1 unit rim of background that the filled dots have, plus half the pen width: 1 +
            // 0.75.
            painter.drawEllipse(square.adjusted(1.75, 1.75, -1.75, -1.75));
        }
    }
    painter.restore();
}

std::optional<QImage> makeTagDotsImage(const QList<FileTag>& tags, qreal diameter, const QColor& background,
                                       const QColor& outlineColor, qreal devicePixelRatio)
{
    if (tags.isEmpty())
        return std::nullopt;
    // The full count is passed on, as tagDotsSize caps it just as drawTagDots does. Three tags at
    // diameter 10 and ratio 2 give 42 by 20 pixels.
    const QSizeF size = tagDotsSize(tags.size(), diameter);
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTagDots(painter, tags, QPointF(0, 0), diameter, background, outlineColor);
    return image;
}

FileTag makeFileTag(const QString& name)
{
    // The result keeps the name as it was typed: "RED" gets the red colour but stays "RED".
    for (const auto color : FileTagColors::all()) {
        if (color != FileTagColor::none && QString::compare(label(color), name, Qt::CaseInsensitive) == 0)
            return FileTag{name, color};
    }
    return FileTag{name, FileTagColor::none};
}

QList<FileTag> finderFavoriteTagNames(const Defaults* finderDomain)
{
    QStringList names;
    if (finderDomain)
        names = finderDomain->stringList(QStringLiteral("FavoriteTagNames")).value_or(QStringList());
    // A null QString equals an empty one, so both go. This comes before the emptiness test, so a
    // list of nothing but blank names also gives the standard colours.
    names.removeAll(QString());
    if (names.isEmpty()) {
        QList<FileTag> standard;
        for (const auto color :
             {FileTagColor::red, FileTagColor::orange, FileTagColor::yellow, FileTagColor::green,
              FileTagColor::blue, FileTagColor::purple, FileTagColor::gray})
            standard.append(labelledTag(color));
        return standard;
    }
    QList<FileTag> favorites;
    for (const auto& name : std::as_const(names))
        favorites.append(makeFileTag(name));
    return favorites;
}

// Builds its tags as the fallback of finderFavoriteTagNames does but in another order, so an index
// into one list does not fit the other.
QList<FileTag> finderLabelColors()
{
    QList<FileTag> tags;
    for (const auto color :
         {FileTagColor::gray, FileTagColor::green, FileTagColor::purple, FileTagColor::blue,
          FileTagColor::yellow, FileTagColor::red, FileTagColor::orange})
        tags.append(labelledTag(color));
    return tags;
}

} // namespace Pallesk::FinderTagColors
