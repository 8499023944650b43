#pragma once

#include "FileCellContent.h"

#include <QStyledItemDelegate>

#include <functional>

class QFontMetricsF;

namespace Pallesk {

// One item of the icon view: a 64-point icon or thumbnail over a rounded highlight and, below it, a two-line
// title holding the tag dots, the name and the Git and cloud badges. The content of each row comes from the
// pane through contentForRow. Selected items get a grey plate behind the icon and the accent colour behind
// the title, with the title in white; hidden and arriving items are drawn at half opacity.
class FileIconItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int itemWidth = 104;
    static constexpr int itemHeight = 112;
    static constexpr int iconSize = 64;
    static constexpr int iconTop = 6;
    static constexpr int highlightSize = 72;
    static constexpr int highlightRadius = 6;
    static constexpr int titleGap = 6;
    static constexpr int titleRadius = 4;
    static constexpr int badgeGap = 4; // item width minus the widest title

    using ContentSource = std::function<FileCellContent(const QModelIndex& index)>;

    explicit FileIconItem(ContentSource contentForRow, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The title's font: the small system font size plus one point.
    [[nodiscard]] static QFont titleFont(const QFont& base);
    // The name broken into at most two lines of the given widths: the first line as wide as it fits, the
    // second the rest, shortened in the middle when it does not fit ("Start of a very…end.txt").
    [[nodiscard]] static QStringList titleLines(const QString& name, const QFont& font, qreal firstWidth,
                                                qreal lastWidth);
    // Where the icon, its highlight and the title sit inside an item's rectangle.
    [[nodiscard]] static QRect iconRect(const QRect& item);
    [[nodiscard]] static QRect highlightRect(const QRect& item);
    [[nodiscard]] static QRect titleArea(const QRect& item);

private:
    ContentSource m_contentForRow;
};

} // namespace Pallesk
