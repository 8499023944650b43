#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace Pallesk {

// Opens a local file for reading by its exact bytes (LocalPath), so files whose names are not valid UTF-8
// can be read by Qt and poppler, which take devices. Absent when it cannot be opened or is anything but a
// regular file (a folder, a named pipe, a socket or a device is never read, and opening one never waits).
namespace LocalFileDevice {

[[nodiscard]] std::unique_ptr<QFile> openForReading(const QString& path);

} // namespace LocalFileDevice

} // namespace Pallesk
