/*
 * Draws the rows of a column and answers tooltips for their badges. What a row shows comes from
 * m_contentForRow, which is asked again for each paint and each tooltip. Both get the badge
 * positions from badgesOf, so the two share one geometry. Space is handed out from the right edge
 * inwards: first the chevron, then the badges, and the name takes what is left after the icon.
 */
#include "FileColumnCellView.h"

#include "FileBadgePainter.h"
#include "FileCellContents.h"
#include "FileColumnTableView.h"
#include "SymbolIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace Pallesk {

namespace {

QIcon chevronIcon(const QColor& color)
{
    return SymbolIcons::tintedIcon(QStringLiteral("chevron.right"), color, FileColumnCellView::chevronSize);
}

} // namespace

FileColumnCellView::FileColumnCellView(ContentSource contentForRow, QObject* parent)
    : QStyledItemDelegate(parent), m_contentForRow(std::move(contentForRow))
{}

QSize FileColumnCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The width is whatever the option offers; only the height is fixed.
    return QSize(option.rect.width(), FileColumnTableView::rowHeight);
}

// The caller works out badgesLeft beforehand, because the width of the badges depends on the
// content. In a row 229 wide starting at 0, the icon covers 4 to 19, the name starts at 26 and the
// chevron at 213. Without an openable folder the chevron stays an empty rectangle, which paint
// tests for.
FileColumnCellView::Layout FileColumnCellView::layout(const QRect& row, const FileCellContent& content,
                                                      int badgesLeft)
{
    Layout layout;
    const int middle = row.top() + row.height() / 2;
    layout.icon = QRect(row.left() + iconLeading, middle - iconSize / 2, iconSize, iconSize);
    if (content.isOpenableFolder)
        layout.chevron = QRect(row.right() + 1 - chevronTrailing - chevronSize, middle - chevronSize / 2,
                               chevronSize, chevronSize);
    const int nameLeft = layout.icon.right() + 1 + nameLeading;
    // Badges that reach back over the start of the name leave it a width of 0, not a negative one.
    layout.name = QRect(nameLeft, row.top(), std::max(0, badgesLeft - badgeSpacing - nameLeft), row.height());
    return layout;
}

namespace {

// Gives the edge just past the last badge pixel, hence the + 1 on right(), which is the last pixel
// inside. A row 229 wide at 0 gives 223 without a chevron and 209 with one, 4 short of the chevron
// at 213.
int badgesRight(const QRect& row, const FileCellContent& content)
{
    int right = row.right() + 1 - FileColumnCellView::chevronTrailing;
    if (content.isOpenableFolder)
        right -= FileColumnCellView::chevronSize + FileColumnCellView::badgeSpacing;
    return right;
}

FileBadgePainter::CellBadges badgesOf(const QRect& row, const FileCellContent& content,
                                      const QPalette& palette)
{
    return FileBadgePainter::cellBadges(content, badgesRight(row, content), row.top() + row.height() / 2,
                                        FileColumnCellView::badgeSpacing, palette);
}

} // namespace

bool FileColumnCellView::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && m_contentForRow && index.isValid()) {
        const FileCellContent content = m_contentForRow(index);
        const QString tip =
            FileBadgePainter::cellBadgeToolTip(badgesOf(option.rect, content, option.palette), event->pos());
        // An empty tip falls through to the base class, which shows the model's own tooltip if
        // there is one.
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void FileColumnCellView::paint(QPainter* painter, const QStyleOptionViewItem& given,
                               const QModelIndex& index) const
{
    const QStyleOptionViewItem option = FileCellContents::drawingOption(given, index);
    const FileCellContent content = m_contentForRow ? m_contentForRow(index) : FileCellContent();
    // This copy is for the style, which paints just the panel behind the row. Its text and icon
    // are emptied because the row's own are drawn below from content.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    painter->save();
    // Set after the panel is painted, so dimming fades the icon, badges and name but not the
    // selection behind them.
    if (content.isDimmed)
        painter->setOpacity(0.5);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The badges are placed before the layout because the name has to end 4 short of their left
    // edge.
    const FileBadgePainter::CellBadges badges = badgesOf(option.rect, content, option.palette);
    const Layout parts = layout(option.rect, content, badges.left);
    content.icon.paint(painter, parts.icon);
    if (!parts.chevron.isEmpty())
        chevronIcon(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text))
            .paint(painter, parts.chevron);
    const QColor rowBackground = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    FileBadgePainter::drawCellBadges(*painter, badges, content, rowBackground, option.palette);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(parts.name, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(content.name, Qt::ElideMiddle, parts.name.width()));
    painter->restore();
}

} // namespace Pallesk
