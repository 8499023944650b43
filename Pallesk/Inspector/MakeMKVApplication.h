#pragma once

#include "DesktopApplications.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Pallesk {

// The disc-copy program MakeMKV, which Debian does not ship: its desktop entry "makemkv.desktop", else a
// "makemkv" program on PATH. It is started without arguments (the disc folder is not handed over).
namespace MakeMKVApplication {

// The command that starts it; none when it is not installed. Blocking (reads the desktop entries).
[[nodiscard]] std::optional<QList<QByteArray>> command(const DesktopApplications& applications = {});
// Starts it when installed; nothing otherwise. Blocking; throws GenericError when it cannot start.
void open(const DesktopApplications& applications = {});

} // namespace MakeMKVApplication

} // namespace Pallesk
