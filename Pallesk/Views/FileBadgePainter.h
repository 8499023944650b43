#pragma once

#include "FileBadges.h"
#include "FileCellContent.h"

#include <QPalette>
#include <QRect>
#include <QSizeF>

#include <optional>

class QPainter;

namespace Pallesk {

// The badges of the icon items and the column cells, as they are laid out and drawn: tag dots, the Git
// state and the cloud state.
namespace FileBadgePainter {

// The inline images of an icon item's title: the tag dots before the name (9-point dots, bottom 1 point
// below the baseline), the Git badge after it (a folder holding changes 1 point above the baseline, other
// states 2 below) and the cloud badge last (2 below). While the item is selected the Git badge is tinted
// white and the cloud badge drawn in white.
struct TitleImages {
    std::optional<QSizeF> tagDots;
    QIcon gitImage;
    QSize gitSize;
    qreal gitBaselineOffset = 0; // how far the badge's bottom sits above the baseline
    QIcon cloudImage;
};
inline constexpr qreal iconTagDotDiameter = 9;
[[nodiscard]] TitleImages titleImages(const FileCellContent& content, bool selected, const QPalette& palette);
// Widths the images add before the first and after the last title line (each with its space).
[[nodiscard]] qreal titlePrefixWidth(const TitleImages& images, qreal space);
[[nodiscard]] qreal titleSuffixWidth(const TitleImages& images, qreal space);
// Draws the tag dots that start the first line at x; answers the x where the name starts.
qreal drawTitlePrefix(QPainter& painter, const TitleImages& images, const FileCellContent& content, qreal x,
                      qreal baseline, qreal space, const QColor& background, const QPalette& palette);
// Draws the badges that end the last line, starting at x after the name.
void drawTitleSuffix(QPainter& painter, const TitleImages& images, qreal x, qreal baseline, qreal space);

// The badges at the right of a column cell, right to left: cloud state, Git state, tag dots (10-point
// dots), each 4 points from the next, vertically centred on the row.
struct CellBadges {
    FileBadges::BadgeView cloud;
    FileBadges::BadgeView git;
    std::optional<QRectF> tagDotsRect;
    QRect cloudRect;
    QRect gitRect;
    int left = 0; // where the badges start (the name ends 4 points before)
};
inline constexpr qreal cellTagDotDiameter = 10;
// Lays the badges out leftwards from right (exclusive), centred on middle.
[[nodiscard]] CellBadges cellBadges(const FileCellContent& content, int right, int middle, int spacing,
                                    const QPalette& palette);
void drawCellBadges(QPainter& painter, const CellBadges& badges, const FileCellContent& content,
                    const QColor& background, const QPalette& palette);
// The tooltip of the badge under point; empty elsewhere.
[[nodiscard]] QString cellBadgeToolTip(const CellBadges& badges, const QPoint& point);

} // namespace FileBadgePainter

} // namespace Pallesk
