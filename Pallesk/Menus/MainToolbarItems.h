#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The items the main toolbar offers: their identifiers (stored in the saved layout), texts, symbols and the
// commands they send, the default layout and the items allowed while customising.
namespace MainToolbarItems {

// Items of the toolbar itself rather than of a command.
namespace System {
inline const QString toggleSidebar = QStringLiteral("system.toggleSidebar");
inline const QString sidebarTrackingSeparator = QStringLiteral("system.sidebarTrackingSeparator");
inline const QString space = QStringLiteral("system.space");
inline const QString flexibleSpace = QStringLiteral("system.flexibleSpace");
inline const QString inspectorTrackingSeparator = QStringLiteral("system.inspectorTrackingSeparator");
inline const QString toggleInspector = QStringLiteral("system.toggleInspector");
} // namespace System

inline const QString transfers = QStringLiteral("Pallesk.transfers");
inline const QString arrange = QStringLiteral("Pallesk.arrange");
inline const QString viewMode = QStringLiteral("Pallesk.viewMode");
inline const QString filter = QStringLiteral("Pallesk.filter");

// An item built by the common rule: one text for label, palette label and tooltip, a symbol, and a command
// sent to the focused responders.
struct Item {
    QString identifier;
    QString text;
    QString symbol;
    QString action;
    bool navigational = false;
};

// The items of the default set built by the common rule, in table order.
[[nodiscard]] const QList<Item>& standardItems();
// The optional items, offered only while customising, in table order.
[[nodiscard]] const QList<Item>& extraItems();
// The common-rule item with this identifier, standard or optional.
[[nodiscard]] std::optional<Item> commonItem(const QString& identifier);

// The 25 entries of a toolbar without a saved layout.
[[nodiscard]] const QStringList& defaultItemIdentifiers();
// The default entries, one more flexible space and the optional items: 39 entries.
[[nodiscard]] const QStringList& allowedItemIdentifiers();

// An item's label in the customisation palette; empty for an unknown identifier.
[[nodiscard]] QString paletteLabel(const QString& identifier);
// Spaces may stand in the toolbar more than once; every other item at most once.
[[nodiscard]] bool isRepeatable(const QString& identifier);
// True for any identifier the toolbar can build.
[[nodiscard]] bool isKnown(const QString& identifier);

} // namespace MainToolbarItems

} // namespace Pallesk
