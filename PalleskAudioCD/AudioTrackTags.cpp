/*
 * Builds a track's comment list by appending to a fixed opening of four text fields.
 */
#include "AudioTrackTags.h"

namespace Pallesk {

QList<QPair<QString, QString>> AudioTrackTags::commentFields() const
{
    QList<QPair<QString, QString>> fields{{QStringLiteral("TITLE"), title},
                                          {QStringLiteral("ARTIST"), artist},
                                          {QStringLiteral("ALBUM"), album},
                                          {QStringLiteral("ALBUMARTIST"), albumArtist}};
    // This tests presence, not content: a year set to an empty string still adds DATE.
    if (year)
        fields.append({QStringLiteral("DATE"), *year});
    // Numbers are unpadded, so track 3 of 12 gives "3" and "12".
    fields.append({QStringLiteral("TRACKNUMBER"), QString::number(trackNumber)});
    fields.append({QStringLiteral("TRACKTOTAL"), QString::number(trackCount)});
    fields.append({QStringLiteral("DISCNUMBER"), QString::number(discNumber)});
    fields.append({QStringLiteral("DISCTOTAL"), QString::number(discCount)});
    return fields;
}

} // namespace Pallesk
