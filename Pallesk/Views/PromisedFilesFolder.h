#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The private folders that promised files of a drop are written into before they are copied to their
// destination: one new folder per drop, made with mkdtemp (mode 0700) inside "Pallesk/Pallesk Drops" in the
// cache folder, whose owner and type are checked so that no other user can plant or redirect it.
namespace PromisedFilesFolder {

// The common parent of the drop folders; never removed.
[[nodiscard]] QString dropsFolder();

// A new, empty folder of the current user's own, or absent when it cannot be made safely.
[[nodiscard]] std::optional<QString> make();

// Removes the folder with everything in it, never following a symbolic link out of it. Answers whether it
// is gone; failures are otherwise ignored.
bool remove(const QString& folder);

} // namespace PromisedFilesFolder

} // namespace Pallesk
