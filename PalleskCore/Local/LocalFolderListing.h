#pragma once

#include "FileItem.h"

#include <QList>
#include <QString>

namespace Pallesk {

// The listing of one local folder with every entry's details. The names are read in blocks; while reading
// goes on, the details of the blocks read (statx and the tag attribute, both relative to the folder's
// descriptor) are looked up by further threads for a large folder, each block's findings kept apart so that
// the answer keeps the folder's order; the items are made of them in one list at the end. An entry removed
// between the read and its lookup is left out; any other failure throws for the folder.
namespace LocalFolderListing {

// path is the folder as passed (named by the errors); folder is its normalized form, used for item paths.
[[nodiscard]] QList<FileItem> list(const QString& path, const QString& folder);

} // namespace LocalFolderListing

} // namespace Pallesk
