#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace Pallesk {

// A menu or toolbar item being validated. The responder that will receive the command reads the item's
// id, represented object and tag, may change its title, check mark, symbol and tooltip, and answers whether
// it is enabled. Fields left absent show the item's standing state, what it was built with (CommandRouter).
struct CommandItem {
    enum class Kind { menuItem, toolbarItem, shortcut };

    Kind kind = Kind::menuItem;
    QString id;
    QVariant representedObject;
    int tag = 0;

    std::optional<QString> title;
    std::optional<bool> checked;
    std::optional<QString> symbolName;
    std::optional<QString> toolTip;
};

} // namespace Pallesk
