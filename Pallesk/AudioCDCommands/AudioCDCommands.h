#pragma once

#include <QString>

namespace Pallesk {

// The ids of the audio-CD commands (PaneAudioCDCommands), which the inspector's disc display sends too; the
// main menu's item comes with the set's registration.
namespace AudioCDCommands {

inline const QString importAudioCD = QStringLiteral("importAudioCD");
// One track: its number in the command's tag.
inline const QString importAudioCDTrack = QStringLiteral("importAudioCDTrack");

} // namespace AudioCDCommands

} // namespace Pallesk
