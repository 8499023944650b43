/*
 * Describes the import formats in one constant table, from which the functions here answer by
 * looking up a row.
 */
#include "AudioFileFormat.h"

namespace Pallesk {

namespace {

struct FormatRow {
    AudioFileFormat format;
    const char* rawValue;
    const char* displayName;
    const char* fileExtension;
    bool supportsTags;
};

// The rows must stand in the order of the enumerators, since row() uses the enumerator's value as
// the index: flac is 2 and finds the third row. allAudioFileFormats() returns this same order. A
// new format needs its row at the matching place.
constexpr FormatRow rows[] = {
    {AudioFileFormat::aac, "aac", "AAC, 256 kbps", "m4a", true},
    {AudioFileFormat::appleLossless, "appleLossless", "Apple Lossless", "m4a", true},
    {AudioFileFormat::flac, "flac", "FLAC", "flac", true},
    {AudioFileFormat::wav, "wav", "WAV", "wav", false},
};

const FormatRow& row(AudioFileFormat format)
{
    return rows[static_cast<int>(format)];
}

} // namespace

QList<AudioFileFormat> allAudioFileFormats()
{
    QList<AudioFileFormat> formats;
    for (const FormatRow& entry : rows)
        formats.append(entry.format);
    return formats;
}

QString rawValue(AudioFileFormat format)
{
    return QString::fromLatin1(row(format).rawValue);
}

std::optional<AudioFileFormat> audioFileFormat(const QString& rawValue)
{
    // The comparison is exact, so "FLAC" names no format while "flac" does.
    for (const FormatRow& entry : rows) {
        if (rawValue == QLatin1String(entry.rawValue))
            return entry.format;
    }
    return std::nullopt;
}

QString displayName(AudioFileFormat format)
{
    return QString::fromUtf8(row(format).displayName);
}

QString fileExtension(AudioFileFormat format)
{
    return QString::fromLatin1(row(format).fileExtension);
}

bool supportsTags(AudioFileFormat format)
{
    return row(format).supportsTags;
}

} // namespace Pallesk
