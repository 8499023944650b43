#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace Pallesk {

// The content type of a pipe, socket or device, which neither a name nor contents tell ("inode/fifo",
// "inode/socket", "inode/chardevice", "inode/blockdevice"); absent for files, folders and links.
[[nodiscard]] std::optional<QString> specialFileType(mode_t mode);

} // namespace Pallesk
