#pragma once

#include "AudioCDTableOfContents.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Pallesk {

// The table of contents of a CD drive (or of a CD image, BIN/CUE or another form libcdio reads), through
// libcdio. Block addresses include the 150-block lead-in. Images carry no session data, so a data track after
// the last audio track is taken for a later session (an Enhanced CD): the audio then ends 11400 blocks before
// it. Blocking.
namespace AudioCDDrive {

// None when the device cannot be opened or holds no audio track.
[[nodiscard]] std::optional<AudioCDTableOfContents> readTableOfContents(const QString& devicePath);

// The device of a GVfs cdda host: "/dev/HOST", unless setDevicePaths names another (tests name an image).
[[nodiscard]] QString devicePath(const QString& host);
void setDevicePaths(QHash<QString, QString> pathsByHost);

} // namespace AudioCDDrive

} // namespace Pallesk
