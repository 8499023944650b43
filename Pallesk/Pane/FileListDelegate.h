#pragma once

#include "FileItem.h"

#include <QIcon>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace Pallesk {

class FileListModel;

// Draws the list's cells: half opacity for hidden and arriving items, secondary text outside the name column,
// the type icon, the tag dots and the cloud badge at the right edge of the name cell (the name truncated in the
// middle), and the status column's symbol. Every property is set for every cell it draws.
class FileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int iconSide = 16;
    static constexpr qreal tagDotDiameter = 10;

    explicit FileListDelegate(const FileListModel& model, QObject* parent = nullptr);

    // Called for each name cell about to be drawn (content types are looked up lazily).
    std::function<void(int row)> onRowShown;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Parts of a name cell in rect.
    struct NameLayout {
        QRect icon;
        QRect text;
        std::optional<QRectF> tagDots;
        std::optional<QRect> cloudBadge;
    };
    [[nodiscard]] static NameLayout nameLayout(const QRect& rect, const FileItem& item);

    // The cloud badge: symbol, description and whether it takes the accent colour; absent for downloaded
    // items and items with no cloud state.
    struct CloudBadge {
        QString symbolName;
        QString description;
        bool usesAccent = false;
    };
    [[nodiscard]] static std::optional<CloudBadge> cloudBadge(const std::optional<FileCloudStatus>& status);
    // The status column's symbol: name, point size and colour role.
    struct StatusSymbol {
        QString symbolName;
        int pointSize = 0;
        enum class Tint { green, accent, tertiary } tint = Tint::green;
        QString description;
    };
    [[nodiscard]] static std::optional<StatusSymbol> statusSymbol(const std::optional<FileItemStatus>& status);

private:
    void paintName(QPainter* painter, const QStyleOptionViewItem& option, const FileItem& item, const QIcon& icon) const;
    void paintStatus(QPainter* painter, const QStyleOptionViewItem& option, const FileItem& item) const;

    const FileListModel& m_model;
};

} // namespace Pallesk
