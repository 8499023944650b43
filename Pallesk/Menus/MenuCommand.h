#pragma once

#include <QString>
#include <QVariant>

class QAction;
class QMenu;

namespace Pallesk {

// Menu items that send a command to the focused responders (the active pane, its tab set, the dual pane, the
// window, the application), which carry it out and validate it.
namespace MenuCommand {

// A new item at the end of menu that sends the command id; representedObject and tag are what the command
// reads of its sender (a path, a raw value, an index).
QAction* add(QMenu* menu, const QString& title, const QString& id, const QVariant& representedObject = {},
             int tag = 0);

// The command an item sends; empty for items with their own target or none.
[[nodiscard]] QString action(const QAction* item);
// What the command reads of the item.
[[nodiscard]] QVariant representedObject(const QAction* item);
[[nodiscard]] int tag(const QAction* item);

} // namespace MenuCommand

} // namespace Pallesk
