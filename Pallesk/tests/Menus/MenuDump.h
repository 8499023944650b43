#pragma once

#include <QString>

class QMenuBar;
class QMenu;

// The menu tree as text, each menu validated as if it opened, one item per line, indented by depth: "title |
// shortcut | represented object or tag | on/off [| checked]", "-" for a separator, submenus followed by their
// items.
QString dumpMenuBar(const QMenuBar* bar);
QString dumpMenu(const QMenu* menu, int depth = 0);
