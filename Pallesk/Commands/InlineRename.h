#pragma once

#include "FileItem.h"

#include <QString>

namespace Pallesk {

// The rules of renaming an item in place: what is selected when editing starts and what the typed text
// leads to when it ends.
namespace InlineRename {

enum class Outcome {
    unchanged, // the name is the old one: nothing to do
    rename,    // rename to newName
    refused,   // not a valid name: the old name comes back, with a beep
};

struct Decision {
    Outcome outcome = Outcome::unchanged;
    QString newName;

    friend bool operator==(const Decision&, const Decision&) = default;
};

// The length (UTF-16 code units, from the start) of the part selected when editing starts: the whole name
// of a folder, the name without its last extension for a file or a package.
[[nodiscard]] qsizetype selectionLength(const FileItem& item);
// The typed text trimmed of spaces and tabs at both ends (not of line breaks).
[[nodiscard]] QString trimmed(const QString& text);
[[nodiscard]] Decision decide(const QString& oldName, const QString& typedText);

} // namespace InlineRename

} // namespace Pallesk
