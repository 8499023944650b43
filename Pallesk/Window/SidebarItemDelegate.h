#pragma once

#include <QStyledItemDelegate>

namespace Pallesk {

// Draws the sidebar's three kinds of cell in rows of 28 pixels: a section header (its title only), a
// location (icon, then the name cut at the tail) and an ejectable location (with an eject button at the
// trailing edge, whose tooltip says what it ejects). Names are plain text. The item's data says which kind a
// cell is (isHeaderRole, isEjectableRole) and what the button's tooltip is (ejectTitleRole).
class SidebarItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;
    static constexpr int iconLeading = 2;
    static constexpr int iconWidth = 22;
    static constexpr int iconSide = 15;
    static constexpr int labelGap = 6;
    static constexpr int labelTrailing = 4;
    static constexpr int buttonSide = 20;
    static constexpr int buttonTrailing = 6;

    static constexpr int isHeaderRole = Qt::UserRole + 100;
    static constexpr int isEjectableRole = Qt::UserRole + 101;
    static constexpr int ejectTitleRole = Qt::UserRole + 102;

    explicit SidebarItemDelegate(QObject* parent = nullptr);

    // Where the eject button of a row drawn in itemRect lies.
    [[nodiscard]] static QRect ejectButtonRect(const QRect& itemRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintLocation(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace Pallesk
