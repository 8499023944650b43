#pragma once

#include "FileCellContent.h"

#include <QStyledItemDelegate>

#include <functional>

namespace Pallesk {

// A row of a column: a 16-point icon 4 from the left, the name (shortened in the middle), then tag dots, the
// Git badge, the cloud badge and, for folders, a chevron 6 from the right edge. Hidden and arriving items
// are drawn at half opacity.
class FileColumnCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int iconLeading = 4;
    static constexpr int iconSize = 16;
    static constexpr int nameLeading = 6;
    static constexpr int badgeSpacing = 4;
    static constexpr int chevronTrailing = 6;
    static constexpr int chevronSize = 10;

    using ContentSource = std::function<FileCellContent(const QModelIndex& index)>;

    explicit FileColumnCellView(ContentSource contentForRow, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Tooltips of the Git and cloud badges.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the parts of a row lie: the icon, the name, the badges and the chevron.
    struct Layout {
        QRect icon;
        QRect name;
        QRect chevron; // empty unless the row is a folder that opens
    };
    [[nodiscard]] static Layout layout(const QRect& row, const FileCellContent& content, int badgesLeft);

private:
    ContentSource m_contentForRow;
};

} // namespace Pallesk
