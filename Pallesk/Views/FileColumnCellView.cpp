#include "FileColumnCellView.h"

#include "FileColumnTableView.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace Pallesk {

namespace {

QIcon chevronIcon()
{
    static const QIcon chevron = QIcon::fromTheme(QStringLiteral("go-next"),
                                                  QApplication::style()->standardIcon(QStyle::SP_ArrowRight));
    return chevron;
}

} // namespace

FileColumnCellView::FileColumnCellView(ContentSource contentForRow, QObject* parent)
    : QStyledItemDelegate(parent), m_contentForRow(std::move(contentForRow))
{}

QSize FileColumnCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), FileColumnTableView::rowHeight);
}

int FileColumnCellView::trailingWidth(const FileCellContent& content)
{
    int width = chevronTrailing;
    if (!content.tagDots.isNull())
        width += badgeSpacing + int(content.tagDots.deviceIndependentSize().width());
    if (!content.gitBadge.isNull())
        width += badgeSpacing + badgeSize;
    if (!content.cloudBadge.isNull())
        width += badgeSpacing + badgeSize;
    if (content.isOpenableFolder)
        width += badgeSpacing + badgeSize;
    return width;
}

void FileColumnCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const FileCellContent content = m_contentForRow ? m_contentForRow(index) : FileCellContent();
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    painter->save();
    if (content.isDimmed)
        painter->setOpacity(0.5);
    const QRect row = option.rect;
    const int middle = row.top() + row.height() / 2;
    content.icon.paint(painter, QRect(row.left() + iconLeading, middle - iconSize / 2, iconSize, iconSize));

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const int nameLeft = row.left() + iconLeading + iconSize + nameLeading;
    int x = row.right() + 1 - chevronTrailing;
    const QIcon::Mode mode = selected ? QIcon::Selected : QIcon::Normal;
    auto placeRight = [&](int width) {
        x -= width;
        const QRect place(x, middle - badgeSize / 2, width, badgeSize);
        x -= badgeSpacing;
        return place;
    };
    if (content.isOpenableFolder)
        chevronIcon().paint(painter, placeRight(badgeSize), Qt::AlignCenter, mode);
    if (!content.cloudBadge.isNull())
        content.cloudBadge.paint(painter, placeRight(badgeSize), Qt::AlignCenter, mode);
    if (!content.gitBadge.isNull())
        content.gitBadge.paint(painter, placeRight(badgeSize), Qt::AlignCenter, mode);
    if (!content.tagDots.isNull()) {
        const QSizeF dots = content.tagDots.deviceIndependentSize();
        const QRect place = placeRight(int(dots.width()));
        painter->drawPixmap(QPointF(place.left(), middle - dots.height() / 2), content.tagDots);
    }
    const QRect nameRect(nameLeft, row.top(), std::max(0, x + badgeSpacing - nameLeft), row.height());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(content.name, Qt::ElideMiddle, nameRect.width()));
    painter->restore();
}

} // namespace Pallesk
