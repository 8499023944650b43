#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The formats a CD track is imported in. The raw value is what the "ImportCDFormat" setting stores.
enum class AudioFileFormat { aac, appleLossless, flac, wav };

// In the order the import sheet offers them.
[[nodiscard]] QList<AudioFileFormat> allAudioFileFormats();
[[nodiscard]] QString rawValue(AudioFileFormat format);
// None for a text that names no format.
[[nodiscard]] std::optional<AudioFileFormat> audioFileFormat(const QString& rawValue);
[[nodiscard]] QString displayName(AudioFileFormat format);
// Without the dot: "m4a", "flac" or "wav".
[[nodiscard]] QString fileExtension(AudioFileFormat format);
// False for WAV only.
[[nodiscard]] bool supportsTags(AudioFileFormat format);

} // namespace Pallesk
