#pragma once

#include "FolderIndexRecords.h"
#include "SearchedFileSystems.h"

#include <QByteArray>

#include <optional>

namespace Pallesk {

// The folder index's reads of the disk. Hidden entries are skipped (nothing below a hidden folder is read),
// symbolic links are skipped and never followed, files are never opened: folders come from the folder
// listing, tags from the tag attribute of each entry. Mounts are entered only as the rules allow, and never
// /proc, /sys or /dev. Unreadable folders and entries are left out. Runs on a worker; the walk stops early,
// keeping what it has, when the current job is cancelled.
namespace FolderIndexWalk {

// Adds every folder and tagged item below the folder at path (not the folder itself).
void addTree(const QByteArray& path, const SearchedFileSystems::Rules& rules, FolderIndexRecords& records);
// The records of the folder's own entries (one level); none when the folder cannot be opened.
[[nodiscard]] std::optional<FolderIndexRecords> readFolder(const QByteArray& path,
                                                           const SearchedFileSystems::Rules& rules);

} // namespace FolderIndexWalk

} // namespace Pallesk
