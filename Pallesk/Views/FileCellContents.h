#pragma once

#include "FileCellContent.h"
#include "FileItem.h"

#include <QIcon>
#include <QStyleOptionViewItem>

namespace Pallesk {

// How the file views turn a listed item into what a cell shows: the cached thumbnail when there is one, else
// the type icon the pane's resolver gives; the shown name; the badge states; half opacity for hidden and
// arriving items.
namespace FileCellContents {

struct Facts {
    // The type icon (the resolver's, or the file's own for local items).
    QIcon typeIcon;
    bool isArriving = false;
    // The item's Git state, from the pane's Git status.
    std::optional<GitFileState> gitState;
};

[[nodiscard]] FileCellContent make(const FileItem& item, const Facts& facts);

// The thumbnail as an icon, when the shared cache holds one for the item.
[[nodiscard]] QIcon cachedThumbnail(const FileItem& item);

// The option a cell of the pane's rows is drawn with: an arriving row takes no input (the view marks it
// disabled), yet is drawn in the colours of the others, its opacity alone dimming it.
[[nodiscard]] QStyleOptionViewItem drawingOption(const QStyleOptionViewItem& option,
                                                 const QModelIndex& index);

} // namespace FileCellContents

} // namespace Pallesk
