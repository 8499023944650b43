#pragma once

#include "FileTag.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace Pallesk {

class Defaults;

// Tag colours and the small dots that stand for tags beside names, in the sidebar and in the path control,
// and the mapping between tag names and colours.
namespace FinderTagColors {

// The colour of a tag colour; absent for none (drawn as an outline).
[[nodiscard]] std::optional<QColor> tagColor(FileTagColor color);
// The name of a label colour: "Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange" ("None" for none).
[[nodiscard]] QString label(FileTagColor color);

// One dot filling the oval of rect; a colourless tag is a ring in outlineColor.
void drawTagDot(QPainter& painter, FileTagColor color, const QRectF& rect, const QColor& outlineColor);
// A square image of one tag's dot (the bounds inset by 1 point).
[[nodiscard]] QPixmap tagDotImage(FileTagColor color, int side, const QColor& outlineColor,
                                  qreal devicePixelRatio = 1);

// The size of the dots of count tags (at most three are drawn): d + (d - 0.45 d) × (n - 1) wide, d high.
[[nodiscard]] QSizeF tagDotsSize(qsizetype count, qreal diameter);
// The dots of the last three tags, each overlapping the right part of the one before by 45 % of the diameter,
// with a gap of background cut into the previous dot. The first dot's square has its top-left corner at
// origin.
void drawTagDots(QPainter& painter, const QList<FileTag>& tags, const QPointF& origin, qreal diameter,
                 const QColor& background, const QColor& outlineColor);
// The dots as an image; absent without tags.
[[nodiscard]] std::optional<QImage> makeTagDotsImage(const QList<FileTag>& tags, qreal diameter,
                                                     const QColor& background, const QColor& outlineColor,
                                                     qreal devicePixelRatio = 1);

// The tag of a name, coloured by the label of the same name (letter case ignored); colourless otherwise.
[[nodiscard]] FileTag makeFileTag(const QString& name);
// The favourite tags stored under "FavoriteTagNames" in finderDomain; the seven label colours (red first,
// gray last) when there is no such store (null), no such list or no name in it.
[[nodiscard]] QList<FileTag> finderFavoriteTagNames(const Defaults* finderDomain);
// One tag per label colour: gray, green, purple, blue, yellow, red, orange.
[[nodiscard]] QList<FileTag> finderLabelColors();

} // namespace FinderTagColors

} // namespace Pallesk
