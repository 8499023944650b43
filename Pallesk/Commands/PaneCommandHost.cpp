#include "PaneCommandHost.h"

namespace Pallesk {

QList<FileItem> PaneCommandHost::selectedItems() const
{
    const auto rows = items();
    QList<FileItem> selected;
    for (const int row : selectedRows()) {
        if (row >= 0 && row < rows.size())
            selected.append(rows.at(row));
    }
    return selected;
}

QStringList PaneCommandHost::selectedItemPaths() const
{
    QStringList paths;
    for (const auto& item : selectedItems())
        paths.append(item.path);
    return paths;
}

} // namespace Pallesk
