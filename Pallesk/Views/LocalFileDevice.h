#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace Pallesk {

// Opens a local file for reading by its exact bytes (LocalPath), so files whose names are not valid UTF-8
// can be read by Qt and poppler, which take devices. Absent when it cannot be opened; never follows the
// caller into a folder (a folder fails to open as a file device).
namespace LocalFileDevice {

[[nodiscard]] std::unique_ptr<QFile> openForReading(const QString& path);

} // namespace LocalFileDevice

} // namespace Pallesk
