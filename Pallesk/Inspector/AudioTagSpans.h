#pragma once

#include <QIODevice>

namespace Pallesk {

// Where the tags that audio files carry around their audio end, found from the tags' own headers and sizes
// without reading what they hold (a cover picture is skipped, not read).
namespace AudioTagSpans {

// The offset after the ID3v2 tags that start at `offset` (several in a row are skipped, footers too);
// `offset` itself when none starts there.
[[nodiscard]] qint64 afterID3v2Tags(QIODevice& device, qint64 offset);
// Where the audio that starts at `audioStart` ends: the device's size less the tags appended to it, an
// ID3v1 tag, an APEv2 tag (before or without the ID3v1 tag) and an ID3v2 tag with a footer, in any nesting
// of those; never before `audioStart`.
[[nodiscard]] qint64 beforeTrailingTags(QIODevice& device, qint64 audioStart);

} // namespace AudioTagSpans

} // namespace Pallesk
