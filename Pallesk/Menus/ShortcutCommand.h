#pragma once

#include "KeyboardShortcut.h"

#include <QString>

#include <optional>

namespace Pallesk {

// One command of the main menu whose shortcut the user can change. Its id is the titles on the way to the
// item joined with " › " ("Commands › Change Case › UPPERCASE"), as the menu was built.
struct ShortcutCommand {
    QString id;
    QString title;
    // The top-level menu's title.
    QString menuTitle;
    // The titles of the submenus between the top-level menu and the item, joined with " › ".
    std::optional<QString> submenuPath;
    // The item's first shortcut as the menu was built.
    std::optional<KeyboardShortcut> defaultShortcut;

    friend bool operator==(const ShortcutCommand&, const ShortcutCommand&) = default;
};

} // namespace Pallesk
