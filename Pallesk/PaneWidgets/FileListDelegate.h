#pragma once

#include "FileItem.h"
#include "GitFileState.h"

#include <QIcon>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace Pallesk {

class FileListModel;

// Draws the list's cells: half opacity for hidden and arriving items, secondary text outside the name column,
// the type icon, the tag dots, the Git badge and the cloud badge at the right edge of the name cell (the name
// truncated in the middle), and the status column's symbol. Every property is set for every cell it draws.
class FileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int iconSide = 16;
    static constexpr qreal tagDotDiameter = 10;

    explicit FileListDelegate(const FileListModel& model, QObject* parent = nullptr);

    // Called for each name cell about to be drawn (content types are looked up lazily).
    std::function<void(int row)> onRowShown;
    // The Git state of an item (from the pane's Git status); no badge when unset or none.
    std::function<std::optional<GitFileState>(const FileItem& item)> gitState;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Parts of a name cell in rect.
    struct NameLayout {
        QRect icon;
        QRect text;
        std::optional<QRectF> tagDots;
        std::optional<QRect> gitBadge;
        std::optional<QRect> cloudBadge;
    };
    // The badges sit at the right edge, 4 apart: tag dots, Git state, cloud state.
    [[nodiscard]] static NameLayout nameLayout(const QRect& rect, const FileItem& item,
                                               std::optional<GitFileState> gitState = std::nullopt);
    // The status column's symbol: name, point size and colour role.
    struct StatusSymbol {
        QString symbolName;
        int pointSize = 0;
        enum class Tint { green, accent, tertiary } tint = Tint::green;
        QString description;
    };
    [[nodiscard]] static std::optional<StatusSymbol>
    statusSymbol(const std::optional<FileItemStatus>& status);

private:
    [[nodiscard]] std::optional<GitFileState> gitStateOf(const FileItem& item) const;
    void paintName(QPainter* painter, const QStyleOptionViewItem& option, const FileItem& item,
                   const QIcon& icon) const;
    void paintStatus(QPainter* painter, const QStyleOptionViewItem& option, const FileItem& item) const;

    const FileListModel& m_model;
};

} // namespace Pallesk
