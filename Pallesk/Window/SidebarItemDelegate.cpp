/*
 * Paints sidebar rows itself, leaving only the background and selection to the widget's style. The
 * item's data roles choose between header and location and decide whether a button is drawn.
 * Painting and tooltips take the button's place from the same rectangle function, so what is drawn
 * and what answers the pointer stay together. Changing a size constant moves both.
 */
#include "SidebarItemDelegate.h"

#include "SymbolIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace Pallesk {

namespace {

// Qt reads a tooltip that looks like markup as rich text: names are shown as written.
QString plainToolTip(const QString& text)
{
    // Escaping keeps characters such as "<" literal inside the markup, and "pre" keeps runs of
    // spaces and prevents wrapping.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

SidebarItemDelegate::SidebarItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect SidebarItemDelegate::ejectButtonRect(const QRect& itemRect)
{
    // QRect::right() is the last pixel inside, hence the + 1. For a row at 0,0 that is 200 wide
    // and 28 high, x is 200 - 6 - 20 = 174 and y is 13 - 10 + 1 = 4, leaving 4 pixels above and
    // below.
    return {itemRect.right() + 1 - buttonTrailing - buttonSide, itemRect.center().y() - buttonSide / 2 + 1,
            buttonSide, buttonSide};
}

QSize SidebarItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height is fixed whatever the font or icon; only the width comes from the base class.
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
}

void SidebarItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    if (index.data(isHeaderRole).toBool())
        paintHeader(painter, option, index);
    else
        paintLocation(painter, option, index);
}

void SidebarItemDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    painter->save();
    QFont font = option.font;
    font.setBold(true);
    // The floor keeps the size above zero, which QFont requires.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
    painter->setFont(font);
    QColor color = option.palette.color(QPalette::Text);
    color.setAlphaF(0.55);
    painter->setPen(color);
    const QRect text = option.rect.adjusted(labelGap, 0, -labelTrailing, 0);
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

void SidebarItemDelegate::paintLocation(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Cleared after initStyleOption, which fills them from the index; otherwise the style would
    // draw the name and icon a second time under the ones painted below.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    const QRect rect = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Centres the 15-pixel icon in its 22-pixel column: (22 - 15) / 2 is 3, so it starts 5 pixels
    // from the row's left edge.
    const QRect iconRect(rect.left() + iconLeading + (iconWidth - iconSide) / 2,
                         rect.center().y() - iconSide / 2 + 1, iconSide, iconSide);
    const auto icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);

    const bool ejectable = index.data(isEjectableRole).toBool();
    const QRect button = ejectButtonRect(rect);
    const int labelLeft = rect.left() + iconLeading + iconWidth + labelGap;
    // In a row 200 wide from x 0 the label starts at 30 and ends at 170 before a button, or at 196
    // without one.
    const int labelRight = (ejectable ? button.left() : rect.right() + 1) - labelTrailing;
    QFont font = option.font;
    painter->setFont(font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // A very narrow sidebar would make the width negative, so it stops at 0.
    const QRect label(labelLeft, rect.top(), std::max(0, labelRight - labelLeft), rect.height());
    painter->drawText(
        label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, label.width()));
    if (ejectable) {
        QColor tint = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        tint.setAlphaF(0.6);
        const QIcon eject = SymbolIcons::tintedIcon(QStringLiteral("eject.fill"), tint, 11);
        // The inset of 4 on each side leaves a 12-pixel square inside the 20-pixel button.
        eject.paint(painter, button.adjusted(4, 4, -4, -4), Qt::AlignCenter);
    }
    painter->restore();
}

bool SidebarItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString text;
    // Over the button the eject title replaces the row's own tooltip; elsewhere in the row, or
    // without a button, the row's tooltip is used.
    if (index.data(isEjectableRole).toBool() && ejectButtonRect(option.rect).contains(event->pos()))
        text = index.data(ejectTitleRole).toString();
    else
        text = index.data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        // Removes a tip still showing from another row, which would otherwise stay beside a row
        // that has none.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Given the row's rectangle, Qt hides the tip once the pointer leaves the row.
    QToolTip::showText(event->globalPos(), plainToolTip(text), view->viewport(), option.rect);
    return true;
}

} // namespace Pallesk
