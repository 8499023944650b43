#pragma once

#include <QString>

namespace Pallesk {

// Words and sentences that name a place, program, service or setting of the desktop. Every text of the
// program that names one takes it from here, in its Linux form.
namespace PlatformWords {

[[nodiscard]] QString thisComputer();      // the local provider's name
[[nodiscard]] QString fileManager();       // the desktop's file manager
[[nodiscard]] QString showInFileManager(); // "Show in Files"
[[nodiscard]] QString keyring();           // where passwords are kept
[[nodiscard]] QString keyringTitle();      // the same, capitalised for titles: "Remember in Keyring"
// Who trusts a certificate here, as in "It isn’t trusted by this computer".
[[nodiscard]] QString byThisComputer();
// The system as the subject of a sentence about what it trusts: "this computer" (capitalise it at a
// sentence's start).
[[nodiscard]] QString thisSystem();
// Hint under a server whose password the desktop asks for itself (SMB shares): who asks, and where it is
// kept.
[[nodiscard]] QString desktopAsksForPassword();
[[nodiscard]] QString search();         // the desktop's file search
[[nodiscard]] QString preview();        // the quick preview window
[[nodiscard]] QString terminal();       // the desktop's terminal application
[[nodiscard]] QString systemSettings(); // the desktop's settings
// Where notifications are kept to be read later, as in "they go quietly to the notification list".
[[nodiscard]] QString notificationCenter();
// Why the program's notifications are not shown: on Linux, no notification service answers on the bus.
[[nodiscard]] QString notificationsUnavailable();
[[nodiscard]] QString trash(); // the Trash
// Where the program's status item sits: "system tray", as in "Show Pallesk in the system tray".
[[nodiscard]] QString statusItemArea();
// How the status item's menu opens an item in the other place (new tab or current tab).
[[nodiscard]] QString statusMenuAlternateNote();
// The running system's name, as in "Pallesk 1.0 and Debian GNU/Linux 12.0.0 are sent along": the NAME of
// os-release, else "Linux".
[[nodiscard]] QString systemName();
[[nodiscard]] QString videos(); // the user's folder of films, "Videos"
// Tooltip of the search scope that covers the whole computer.
[[nodiscard]] QString searchEverythingTooltip();
// Why a read-only NTFS disk cannot be changed, and what helps.
[[nodiscard]] QString ntfsReadOnlyExplanation();
// Where a search of the whole computer looked, in a sentence: "Nothing on this computer matches …".
[[nodiscard]] QString onThisComputer();
// Appended to a search summary when contents were asked for but only names could be searched.
[[nodiscard]] QString searchedByNameOnlyNote();
// Recovery suggestion for a refused permission.
[[nodiscard]] QString permissionDeniedSuggestion();
// Why a Git command could not run: no git program is installed, and how to get one.
[[nodiscard]] QString gitNotInstalled();

} // namespace PlatformWords

} // namespace Pallesk
