/*
 * Paints the cells of the file list and shows the tooltips of its badges. paint lets the style
 * draw the cell's background, then draws the content by column: the name with its icon and badges,
 * the status with its symbol, or a single line of text. Drawing and tooltips both take their
 * rectangles from nameLayout, given the same cell, item and Git state, so a badge answers the
 * pointer exactly where it was drawn. Rows of the index are used directly as rows of the
 * delegate's model, so the view has to show rows numbered the same way.
 */
#include "FileListDelegate.h"

#include "FileBadges.h"
#include "FileCellContents.h"
#include "FileListModel.h"
#include "FinderTagColors.h"
#include "ListColumn.h"
#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace Pallesk {

namespace {

constexpr int padding = 4;
constexpr int iconGap = 6;

// Taken from the palette's text colour by alpha rather than fixed, so it follows a light or dark
// palette and lets the row's background show through.
QColor secondaryColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.55);
    return color;
}

QColor tertiaryColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.3);
    return color;
}

bool isSelected(const QStyleOptionViewItem& option)
{
    return option.state.testFlag(QStyle::State_Selected);
}

// Selection wins over striping: a selected alternate row gives the highlight colour, not the
// alternate base.
QColor rowBackground(const QStyleOptionViewItem& option)
{
    if (isSelected(option))
        return option.palette.color(QPalette::Highlight);
    return option.features.testFlag(QStyleOptionViewItem::Alternate)
               ? option.palette.color(QPalette::AlternateBase)
               : option.palette.color(QPalette::Base);
}

} // namespace

// The model is kept by reference and not owned, so it has to outlive the delegate.
FileListDelegate::FileListDelegate(const FileListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

std::optional<GitFileState> FileListDelegate::gitStateOf(const FileItem& item) const
{
    // Calling an empty std::function throws, so an unset callback is answered here as no state.
    return gitState ? gitState(item) : std::nullopt;
}

// Active with a label gives a green dot described by the label; active without one gives a
// checkmark described as "In use"; a label alone gives a hollow circle. With neither there is no
// symbol. The labelled active case has to be tested before the plain active one, which would
// otherwise take it too.
std::optional<FileListDelegate::StatusSymbol>
FileListDelegate::statusSymbol(const std::optional<FileItemStatus>& status)
{
    if (!status)
        return std::nullopt;
    const bool hasLabel = status->label.has_value();
    const QString description = status->label.value_or(QStringLiteral("In use"));
    if (status->isActive && hasLabel)
        return StatusSymbol{QStringLiteral("circle.fill"), 8, StatusSymbol::Tint::green, description};
    if (status->isActive)
        return StatusSymbol{QStringLiteral("checkmark"), 12, StatusSymbol::Tint::accent, description};
    if (hasLabel)
        return StatusSymbol{QStringLiteral("circle"), 8, StatusSymbol::Tint::tertiary, description};
    return std::nullopt;
}

// Works from the right edge inwards: right is the last free pixel, and each badge present moves it
// left, so an absent badge leaves no gap. In a cell 200 wide and 22 high at 0,0 the icon covers x
// 4 to 19 and y 3 to 18; without badges the text runs from x 26 to 195.
FileListDelegate::NameLayout FileListDelegate::nameLayout(const QRect& rect, const FileItem& item,
                                                          std::optional<GitFileState> gitState)
{
    NameLayout layout;
    layout.icon = QRect(rect.left() + padding, rect.center().y() - iconSide / 2 + 1, iconSide, iconSide);
    int right = rect.right() - padding;
    if (FileBadges::cloudStatusBadge(item.cloudStatus)) {
        const int side = FileBadges::cloudBadgeSide;
        layout.cloudBadge = QRect(right - side + 1, rect.center().y() - side / 2, side, side);
        // The extra 1 is there because right is itself a usable pixel: with a badge starting at
        // 180, right becomes 175 and the four pixels 176 to 179 stay empty.
        right = layout.cloudBadge->left() - padding - 1;
    }
    if (gitState) {
        const QSize size = FileBadges::gitStateImageSize(*gitState);
        layout.gitBadge =
            QRect(QPoint(right - size.width() + 1, rect.center().y() - size.height() / 2), size);
        right = layout.gitBadge->left() - padding - 1;
    }
    if (!item.tags.isEmpty()) {
        const QSizeF size = FinderTagColors::tagDotsSize(item.tags.size(), tagDotDiameter);
        layout.tagDots = QRectF(right - size.width() + 1, rect.center().y() - size.height() / 2 + 1,
                                size.width(), size.height());
        right = int(layout.tagDots->left()) - padding - 1;
    }
    const int left = layout.icon.right() + 1 + iconGap;
    // In a column too narrow for the icon and badges right falls below left; the text then gets
    // width 0 instead of a negative one.
    layout.text = QRect(left, rect.top(), std::max(0, right - left + 1), rect.height());
    return layout;
}

void FileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& given,
                             const QModelIndex& index) const
{
    const QStyleOptionViewItem option = FileCellContents::drawingOption(given, index);
    // A row past the model's end or an unknown column draws nothing at all, not even a background;
    // item() is reached only with a row in range.
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const auto column = ListColumns::fromIndex(index.column());
    if (!column)
        return;
    const FileItem& item = m_model.item(index.row());

    // panel is a separate copy, so what initStyleOption fills in serves the background alone. The
    // content below is drawn from option.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    panel.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    // The opacity is set after the panel is drawn, so only the content fades and the row's
    // background stays solid. The painter is shared between cells; the restore at the end keeps
    // this opacity, pen and font out of the next one.
    painter->save();
    painter->setOpacity(m_model.opacity(item, *column));
    switch (*column) {
    case ListColumn::name:
        // Runs before the icon is read, so an icon the callback changes at once already shows in
        // this drawing.
        if (onRowShown)
            onRowShown(index.row());
        paintName(painter, option, item, index.data(Qt::DecorationRole).value<QIcon>());
        break;
    case ListColumn::status:
        paintStatus(painter, option, item);
        break;
    default: {
        const bool arriving = index.data(FileListModel::ArrivingRole).toBool();
        QColor color = arriving ? option.palette.color(QPalette::Highlight) : secondaryColor(option.palette);
        // Selection overrides the arriving colour, since highlight-coloured text would vanish on a
        // highlighted row.
        if (isSelected(option))
            color = option.palette.color(QPalette::HighlightedText);
        painter->setPen(color);
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(padding, 0, -padding, 0);
        const auto alignment = ListColumns::definition(*column).rightAligned ? Qt::AlignRight : Qt::AlignLeft;
        painter->drawText(
            text, int(alignment | Qt::AlignVCenter),
            option.fontMetrics.elidedText(m_model.text(item, *column), Qt::ElideRight, text.width()));
        break;
    }
    }
    painter->restore();
}

void FileListDelegate::paintName(QPainter* painter, const QStyleOptionViewItem& option, const FileItem& item,
                                 const QIcon& icon) const
{
    // Asked for once, so the space reserved by the layout and the badge drawn into it come from
    // the same state.
    const std::optional<GitFileState> git = gitStateOf(item);
    const NameLayout layout = nameLayout(option.rect, item, git);
    if (!icon.isNull())
        icon.paint(painter, layout.icon);
    painter->setPen(option.palette.color(isSelected(option) ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(layout.text, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(m_model.text(item, ListColumn::name), Qt::ElideMiddle,
                                                    layout.text.width()));
    if (layout.tagDots)
        FinderTagColors::drawTagDots(*painter, item.tags, layout.tagDots->topLeft(), tagDotDiameter,
                                     rowBackground(option), secondaryColor(option.palette));
    if (layout.gitBadge) {
        FileBadges::BadgeView badge;
        FileBadges::applyGitStateBadge(git, badge, option.palette);
        badge.image.paint(painter, *layout.gitBadge);
    }
    if (layout.cloudBadge) {
        FileBadges::BadgeView badge;
        FileBadges::applyCloudStatusBadge(item.cloudStatus, badge, option.palette);
        badge.image.paint(painter, *layout.cloudBadge);
    }
}

void FileListDelegate::paintStatus(QPainter* painter, const QStyleOptionViewItem& option,
                                   const FileItem& item) const
{
    // The box is reserved even when there is no symbol, so the texts of all rows line up: in a
    // cell starting at x 0 it covers 4 to 19 and the text starts at 24.
    const QRect imageBox(option.rect.left() + padding, option.rect.center().y() - iconSide / 2 + 1, iconSide,
                         iconSide);
    if (const auto symbol = statusSymbol(item.status)) {
        QColor tint;
        switch (symbol->tint) {
        case StatusSymbol::Tint::green:
            tint = QColor(SystemColors::green);
            break;
        case StatusSymbol::Tint::accent:
            tint = option.palette.color(QPalette::Highlight);
            break;
        case StatusSymbol::Tint::tertiary:
            tint = tertiaryColor(option.palette);
            break;
        }
        // QRect::center() rounds down for an even side, which the + 1 makes up for: a box from 4
        // to 19 has its centre at 11, so a symbol of 8 covers 8 to 15, with four pixels free on
        // either side.
        const QRect symbolRect(imageBox.center().x() - symbol->pointSize / 2 + 1,
                               imageBox.center().y() - symbol->pointSize / 2 + 1, symbol->pointSize,
                               symbol->pointSize);
        SymbolIcons::tintedIcon(symbol->symbolName, tint, symbol->pointSize).paint(painter, symbolRect);
    }
    QColor color =
        isSelected(option) ? option.palette.color(QPalette::HighlightedText) : secondaryColor(option.palette);
    painter->setPen(color);
    const QRect text =
        option.rect.adjusted(imageBox.right() + 1 + padding - option.rect.left(), 0, -padding, 0);
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        option.fontMetrics.elidedText(m_model.text(item, ListColumn::status), Qt::ElideRight, text.width()));
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only the width comes from the base class. The height equals the fixed row height
    // FileTableView sets, and the two need to change together.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(22);
    return size;
}

// Lays the cell out again and tests the pointer against the badge rectangles; event->pos() and
// option.rect are both in viewport coordinates. This relies on a new BadgeView starting out
// hidden: off both badges nothing fills it in, and the event goes on to the base class, which
// shows the model's own tooltip.
bool FileListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid() && index.column() == int(ListColumn::name) &&
        index.row() < m_model.rowCount()) {
        const FileItem& item = m_model.item(index.row());
        const std::optional<GitFileState> git = gitStateOf(item);
        const NameLayout layout = nameLayout(option.rect, item, git);
        FileBadges::BadgeView badge;
        if (layout.cloudBadge && layout.cloudBadge->contains(event->pos()))
            FileBadges::applyCloudStatusBadge(item.cloudStatus, badge, option.palette);
        else if (layout.gitBadge && layout.gitBadge->contains(event->pos()))
            FileBadges::applyGitStateBadge(git, badge, option.palette);
        if (!badge.isHidden) {
            QToolTip::showText(event->globalPos(), badge.toolTip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace Pallesk
