#pragma once

#include "InspectorSection.h"
#include "MediaInfo.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The inspector's "Video", "Audio" and "Subtitles" sections of a media file, and their value texts (numbers
// in the user's locale).
namespace MediaInfoSections {

// "23.98 fps", "25 fps".
[[nodiscard]] QString frameRateText(double framesPerSecond);
// "1 Mbps", "1.5 Mbps" from a million up, else "1,000 kbps".
[[nodiscard]] QString bitRateText(double bitsPerSecond);
// "44.1 kHz", "48 kHz".
[[nodiscard]] QString sampleRateText(double hertz);
// "Mono", "Stereo", "5.1", "7.1", else the count and " channels".
[[nodiscard]] QString channelText(int channelCount);

using LanguageName = std::function<QString(const QString& code)>;

// The sections present, in the order video, audio, subtitles. fileSize is the item's size when known.
[[nodiscard]] QList<InspectorSection> sections(const MediaInfo& info, std::optional<qint64> fileSize,
                                               const LanguageName& languageName);

} // namespace MediaInfoSections

} // namespace Pallesk
