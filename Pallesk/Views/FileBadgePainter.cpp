/*
 * Measures and draws file badges in two settings: inline with an icon item's title, and
 * right-aligned in a column cell. In both, a first call gathers images and sizes into a struct
 * (titleImages or cellBadges) and later calls draw from it, so layout and painting agree. The
 * drawing calls also take the file's content again for its tag colours, which has to be the same
 * content the struct was made from.
 */
#include "FileBadgePainter.h"

#include "FinderTagColors.h"

#include <QPainter>

#include <cmath>

namespace Pallesk::FileBadgePainter {

TitleImages titleImages(const FileCellContent& content, bool selected, const QPalette& palette)
{
    TitleImages images;
    if (!content.tags.isEmpty())
        images.tagDots = FinderTagColors::tagDotsSize(content.tags.size(), iconTagDotDiameter);
    const std::optional<QColor> white =
        selected ? std::optional<QColor>(QColor(Qt::white)) : std::optional<QColor>();
    images.gitImage = FileBadges::gitStateImage(content.gitState, white, palette);
    if (content.gitState) {
        images.gitSize = FileBadges::gitStateImageSize(*content.gitState);
        // Positive lifts the badge above the baseline, since drawTitleSuffix subtracts this value:
        // with the baseline at y 100, an offset of 1 puts the bottom at 99 and -2 puts it at 102.
        images.gitBaselineOffset = *content.gitState == GitFileState::containsChanges ? 1 : -2;
    }
    images.cloudImage = FileBadges::cloudStatusImage(content.cloudStatus, white, palette);
    return images;
}

// Has to equal the distance drawTitlePrefix advances x, or the name would not start where the
// layout reserved room for it.
qreal titlePrefixWidth(const TitleImages& images, qreal space)
{
    return images.tagDots ? images.tagDots->width() + space : 0;
}

// Counts a badge under the same null checks as drawTitleSuffix, so the reserved width matches what
// is drawn. Each badge brings its own leading space; without badges the result is 0.
qreal titleSuffixWidth(const TitleImages& images, qreal space)
{
    qreal width = 0;
    if (!images.gitImage.isNull())
        width += space + images.gitSize.width();
    if (!images.cloudImage.isNull())
        width += space + FileBadges::cloudBadgeSide;
    return width;
}

qreal drawTitlePrefix(QPainter& painter, const TitleImages& images, const FileCellContent& content, qreal x,
                      qreal baseline, qreal space, const QColor& background, const QPalette& palette)
{
    if (!images.tagDots)
        return x;
    FinderTagColors::drawTagDots(painter, content.tags, QPointF(x, baseline + 1 - images.tagDots->height()),
                                 iconTagDotDiameter, background, FileBadges::secondaryTextColor(palette));
    return x + images.tagDots->width() + space;
}

void drawTitleSuffix(QPainter& painter, const TitleImages& images, qreal x, qreal baseline, qreal space)
{
    if (!images.gitImage.isNull()) {
        // With x 50, a space of 3 and a Git badge 12 wide, the Git badge starts at 53 and the
        // cloud badge at 50 + 3 + 12 + 3 = 68. Without a Git badge the cloud badge moves up to 53.
        x += space;
        const QSize size = images.gitSize;
        images.gitImage.paint(&painter, QRectF(x, baseline - images.gitBaselineOffset - size.height(),
                                               size.width(), size.height())
                                            .toRect());
        x += size.width();
    }
    if (!images.cloudImage.isNull()) {
        x += space;
        const int side = FileBadges::cloudBadgeSide;
        images.cloudImage.paint(&painter, QRectF(x, baseline + 2 - side, side, side).toRect());
    }
}

// x moves left past each badge and then past the gap after it, and hidden badges take no room.
// With right 200, spacing 4, a cloud badge 16 wide and a Git badge 12 wide, the cloud starts at
// 184, the Git badge at 168, and x ends at 164.
CellBadges cellBadges(const FileCellContent& content, int right, int middle, int spacing,
                      const QPalette& palette)
{
    CellBadges badges;
    FileBadges::applyCloudStatusBadge(content.cloudStatus, badges.cloud, palette);
    FileBadges::applyGitStateBadge(content.gitState, badges.git, palette);
    int x = right;
    auto place = [&](const QSize& size) {
        x -= size.width();
        const QRect rect(QPoint(x, middle - size.height() / 2), size);
        x -= spacing;
        return rect;
    };
    if (!badges.cloud.isHidden)
        badges.cloudRect = place(badges.cloud.size);
    if (!badges.git.isHidden)
        badges.gitRect = place(badges.git.size);
    if (!content.tags.isEmpty()) {
        const QSizeF size = FinderTagColors::tagDotsSize(content.tags.size(), cellTagDotDiameter);
        // Rounding the width up keeps x whole and the dots from reaching into the gap on their
        // right.
        x -= int(std::ceil(size.width()));
        badges.tagDotsRect = QRectF(QPointF(x, middle - size.height() / 2), size);
        x -= spacing;
    }
    // Takes back the gap subtracted after the last badge: 164 + 4 = 168 in the example above. With
    // no badges left is right + spacing, so a name ending one gap before it may run up to right.
    badges.left = x + spacing;
    return badges;
}

void drawCellBadges(QPainter& painter, const CellBadges& badges, const FileCellContent& content,
                    const QColor& background, const QPalette& palette)
{
    if (!badges.cloud.isHidden)
        badges.cloud.image.paint(&painter, badges.cloudRect);
    if (!badges.git.isHidden)
        badges.git.image.paint(&painter, badges.gitRect);
    if (badges.tagDotsRect)
        FinderTagColors::drawTagDots(painter, content.tags, badges.tagDotsRect->topLeft(), cellTagDotDiameter,
                                     background, FileBadges::secondaryTextColor(palette));
}

// The point has to be in the same coordinates as the right and middle given to cellBadges. Tag
// dots have no tooltip.
QString cellBadgeToolTip(const CellBadges& badges, const QPoint& point)
{
    if (!badges.cloud.isHidden && badges.cloudRect.contains(point))
        return badges.cloud.toolTip;
    if (!badges.git.isHidden && badges.gitRect.contains(point))
        return badges.git.toolTip;
    return {};
}

} // namespace Pallesk::FileBadgePainter
