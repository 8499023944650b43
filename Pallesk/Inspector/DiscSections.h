#pragma once

#include "AudioCDInfo.h"
#include "AudioCDVolume.h"
#include "BluRayDisc.h"
#include "DVDDisc.h"
#include "InspectorSection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// The texts and sections of the inspector's displays of a Blu-ray, a DVD and an audio CD.
namespace DiscSections {

using LanguageName = std::function<QString(const QString& code)>;

// "1 chapter", "N chapters".
[[nodiscard]] QString chapterText(int count);
// "Subtitles" with one "Languages" row of the codes' names, repeated codes once; none without codes.
[[nodiscard]] std::optional<InspectorSection> subtitleLanguagesSection(const QStringList& codes,
                                                                       const LanguageName& languageName);
// The row of an extra playlist: its duration, and "Playlist NAME" with its first video resolution.
[[nodiscard]] SectionRow extrasRow(const BluRayPlaylist& playlist);

// "Ultra HD Blu-ray" or "Blu-ray", then the main feature's length and chapters, joined with " — ".
[[nodiscard]] QString bluRaySubtitle(const BluRayDisc& disc);
// Movie, Audio, Subtitles (of the main feature) and Extras, each when it applies.
[[nodiscard]] QList<InspectorSection> bluRaySections(const BluRayDisc& disc,
                                                     const LanguageName& languageName);

// The folder's name with "_" as spaces, capitalised when it is all capitals ("MY_FILM" is "My Film").
[[nodiscard]] QString dvdTitle(const QString& displayName);
[[nodiscard]] QString dvdSubtitle(const DVDDisc& disc);
[[nodiscard]] QList<InspectorSection> dvdSections(const DVDDisc& disc, const LanguageName& languageName);

// The release's title, else the volume's name.
[[nodiscard]] QString audioCDTitle(const AudioCDVolume& volume, const std::optional<AudioCDInfo>& info);
// Artist, year and "N tracks, 1:02:03", joined with " — ".
[[nodiscard]] QString audioCDSubtitle(const AudioCDVolume& volume, const std::optional<AudioCDInfo>& info);
// The release's title of the track when it has one, else the disc's.
[[nodiscard]] QString trackTitle(const AudioCDVolume::Track& track, const std::optional<AudioCDInfo>& info);

} // namespace DiscSections

} // namespace Pallesk
