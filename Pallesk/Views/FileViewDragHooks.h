#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <functional>

class QDropEvent;

namespace Pallesk {

// Where the icon view and the current column hand drags and drops to the pane's shared drag-and-drop
// bodies. Rows are the pane's rows; a drop "on" a row is over the item, not between items. Unset hooks mean
// no drags start and no drops are taken.
struct FileViewDragHooks {
    // Starts a drag of the rows with the allowed actions (copy and move).
    std::function<void(const QList<int>& rows, Qt::DropActions actions)> startDrag;
    // The folder a drop at the row (-1 for empty space) goes into.
    std::function<QString(int row, bool onItem)> dropTargetFolderPath;
    // The action the drop into the folder would take (Qt::IgnoreAction to refuse it).
    std::function<Qt::DropAction(const QDropEvent* event, const QString& folder)> validateDrop;
    // Takes the drop into the folder; answers whether it was taken.
    std::function<bool(QDropEvent* event, const QString& folder)> acceptDrop;

    [[nodiscard]] bool takesDrops() const { return dropTargetFolderPath && validateDrop && acceptDrop; }
};

} // namespace Pallesk
