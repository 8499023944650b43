#pragma once

#include "AudioCDTableOfContents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Pallesk::Testing {

// A one-session ".TOC.plist" of the table (libplist's XML form).
[[nodiscard]] QByteArray tableOfContentsPlist(const AudioCDTableOfContents& table);
// The table of contents of tracks of these lengths in blocks, track 1 at 150.
[[nodiscard]] AudioCDTableOfContents tableOfContents(const QList<qint64>& trackBlocks);
// A CD folder at root: its ".TOC.plist" and the named files; ".wav" and ".aiff" names get seconds of stereo
// 44.1 kHz audio from ffmpeg, other names a few bytes. Answers whether ffmpeg made every track.
bool writeAudioCDFolder(const QString& root, const AudioCDTableOfContents& table,
                        const QStringList& fileNames, double seconds = 0.2);
// A BIN/CUE image of audio tracks of these lengths in blocks (raw 16-bit PCM), with a MODE1 data track of
// dataBlocks after an 11,400-block gap when dataBlocks > 0 (the sparse Enhanced form). Answers the cue's
// path.
QString writeAudioCDImage(const QString& folder, const QList<qint64>& trackBlocks, qint64 dataBlocks = 0);

} // namespace Pallesk::Testing
