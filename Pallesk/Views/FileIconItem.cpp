/*
 * Paints one item of an icon grid: the icon, a plate behind it when selected, and a centred title
 * that starts with the tag dots and ends with the badges. paint gets the content from
 * m_contentForRow, measures the images around the name, lets titleLines break the name into the
 * widths that remain, and then draws line by line. The static rectangles build on iconRect, so
 * moving the icon moves the highlight and the title with it.
 */
#include "FileIconItem.h"

#include "FileBadgePainter.h"
#include "FileCellContents.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace Pallesk {

namespace {

// The broken name together with the room taken by the images around it; the prefix belongs to the
// first line and the suffix to the last.
struct TitleLayout {
    QStringList lines;
    qreal prefixWidth = 0; // tag dots and a space
    qreal suffixWidth = 0; // a space before each badge, and the badge
};

// A single line is both first and last, so it gets both additions: a name 40 wide with a prefix of
// 10 and a suffix of 14 measures 64.
qreal lineWidth(const TitleLayout& layout, int line, const QFontMetricsF& metrics)
{
    qreal width = metrics.horizontalAdvance(layout.lines.at(line));
    if (line == 0)
        width += layout.prefixWidth;
    if (line == layout.lines.size() - 1)
        width += layout.suffixWidth;
    return width;
}

} // namespace

FileIconItem::FileIconItem(ContentSource contentForRow, QObject* parent)
    : QStyledItemDelegate(parent), m_contentForRow(std::move(contentForRow))
{}

QFont FileIconItem::titleFont(const QFont& base)
{
    // The desktop's small font is one point below its normal one, so one point above it is the normal size.
    return base;
}

QStringList FileIconItem::titleLines(const QString& name, const QFont& font, qreal firstWidth,
                                     qreal lastWidth)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(name) <= std::min(firstWidth, lastWidth))
        return {name};
    // The text layout serves only to find the break: one line is laid out at firstWidth and its
    // length gives the number of characters that fit. The wrap mode prefers word boundaries but
    // also breaks inside a name without spaces.
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(firstWidth);
    layout.endLayout();
    // At least one character goes to the first line, so a width too small for any text does not
    // push the whole name to the second.
    const int split = std::max(1, first.textLength());
    const QString head = name.left(split).trimmed();
    const QString rest = name.mid(split);
    // Blanks left over at the end of the name do not earn a second line.
    if (rest.trimmed().isEmpty())
        return {head};
    return {head, metrics.elidedText(rest.trimmed(), Qt::ElideMiddle, lastWidth)};
}

QRect FileIconItem::iconRect(const QRect& item)
{
    return QRect(item.left() + (item.width() - iconSize) / 2, item.top() + iconTop, iconSize, iconSize);
}

// The margin is (72 - 64) / 2 = 4 on each side. For an item at 0, 0 the icon covers x 20 to 83 and
// y 6 to 69, and the highlight x 16 to 87 and y 2 to 73.
QRect FileIconItem::highlightRect(const QRect& item)
{
    const QRect icon = iconRect(item);
    const int inset = (highlightSize - iconSize) / 2;
    return icon.adjusted(-inset, -inset, inset, inset);
}

// Runs from below the icon to the bottom of the item. For an item at 0, 0 the icon ends at y 69,
// so the title starts at 76 and is 36 high and 100 wide, from x 2.
QRect FileIconItem::titleArea(const QRect& item)
{
    const int top = iconRect(item).bottom() + 1 + titleGap;
    return QRect(item.left() + badgeGap / 2, top, item.width() - badgeGap, item.bottom() + 1 - top);
}

QSize FileIconItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(itemWidth, itemHeight);
}

void FileIconItem::paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const
{
    const QStyleOptionViewItem option = FileCellContents::drawingOption(given, index);
    const FileCellContent content = m_contentForRow ? m_contentForRow(index) : FileCellContent();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    // Items are laid out in a grid of their own size; centre the item in its cell.
    const QRect item(option.rect.left() + (option.rect.width() - itemWidth) / 2, option.rect.top(), itemWidth,
                     itemHeight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the selection plates of a dimmed item fade as well.
    if (content.isDimmed)
        painter->setOpacity(0.5);

    if (selected) {
        // A tenth of the text colour gives a plate that stands out on both light and dark
        // palettes.
        QColor plate = palette.color(QPalette::Text);
        plate.setAlphaF(0.1);
        QPainterPath path;
        path.addRoundedRect(highlightRect(item), highlightRadius, highlightRadius);
        painter->fillPath(path, plate);
    }
    content.icon.paint(painter, iconRect(item), Qt::AlignCenter);

    const QFont font = titleFont(option.font);
    const QFontMetricsF metrics(font);
    const QRect area = titleArea(item);
    const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
    const FileBadgePainter::TitleImages images = FileBadgePainter::titleImages(content, selected, palette);
    TitleLayout layout;
    // Both widths must be known before the name is broken, since the prefix narrows the first line
    // and the suffix the last.
    layout.prefixWidth = FileBadgePainter::titlePrefixWidth(images, space);
    layout.suffixWidth = FileBadgePainter::titleSuffixWidth(images, space);
    layout.lines =
        titleLines(content.name, font, area.width() - layout.prefixWidth, area.width() - layout.suffixWidth);

    const qreal lineHeight = metrics.height();
    qreal widest = 0;
    for (int line = 0; line < layout.lines.size(); ++line)
        widest = std::max(widest, lineWidth(layout, line, metrics));
    // The plate follows the widest line, with 2 to spare on either side, and does not fill the
    // area. With the area at x 2 and 100 wide, a widest line of 60 gives a plate starting at 20
    // and 64 wide.
    const QRectF plateRect((area.left() + (area.width() - widest) / 2) - 2, area.top(), widest + 4,
                           lineHeight * layout.lines.size() + 1);
    // Naming the active colour group keeps the accent colours of a selected title while the window
    // is inactive.
    const QColor titleBackground =
        selected ? palette.color(QPalette::Active, QPalette::Highlight) : palette.color(QPalette::Base);
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(plateRect, titleRadius, titleRadius);
        painter->fillPath(path, titleBackground);
    }
    painter->setFont(font);
    const QPen textPen(selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                : palette.color(QPalette::Text));
    for (int line = 0; line < layout.lines.size(); ++line) {
        // lineWidth includes the prefix and suffix, so images and text are centred as one. From
        // here x is a running position: the prefix returns where the name starts, the name moves
        // it on by its own width, and the suffix begins there.
        qreal x = area.left() + (area.width() - lineWidth(layout, line, metrics)) / 2;
        const qreal top = area.top() + line * lineHeight;
        const qreal baseline = top + metrics.ascent();
        if (line == 0)
            x = FileBadgePainter::drawTitlePrefix(*painter, images, content, x, baseline, space,
                                                  titleBackground, palette);
        // Set again for each line, so the text does not depend on the pen that drawing the prefix
        // leaves behind.
        painter->setPen(textPen);
        painter->drawText(QPointF(x, baseline), layout.lines.at(line));
        x += metrics.horizontalAdvance(layout.lines.at(line));
        if (line == layout.lines.size() - 1)
            FileBadgePainter::drawTitleSuffix(*painter, images, x, baseline, space);
    }
    painter->restore();
}

} // namespace Pallesk
