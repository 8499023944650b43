#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The items the main toolbar offers: their identifiers (stored in the saved layout), texts, symbols and the
// commands they send, the default layout and the items allowed while customising. A feature's optional
// items come with its command set's registration.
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

// The identifiers of the items built by the common rule, as saved layouts store them.
namespace Identifiers {
inline const QString back = QStringLiteral("Pallesk.back");
inline const QString forward = QStringLiteral("Pallesk.forward");
inline const QString enclosingFolder = QStringLiteral("Pallesk.enclosingFolder");
inline const QString toggleHiddenFiles = QStringLiteral("Pallesk.toggleHiddenFiles");
inline const QString reload = QStringLiteral("Pallesk.reload");
inline const QString quickLook = QStringLiteral("Pallesk.quickLook");
inline const QString singlePane = QStringLiteral("Pallesk.singlePane");
inline const QString newFolder = QStringLiteral("Pallesk.newFolder");
inline const QString copyToOtherPane = QStringLiteral("Pallesk.copyToOtherPane");
inline const QString moveToTrash = QStringLiteral("Pallesk.moveToTrash");
inline const QString openInTerminal = QStringLiteral("Pallesk.openInTerminal");
inline const QString connectToServer = QStringLiteral("Pallesk.connectToServer");
inline const QString spaceMap = QStringLiteral("Pallesk.spaceMap");
inline const QString terminal = QStringLiteral("Pallesk.terminal");
inline const QString newFile = QStringLiteral("Pallesk.newFile");
inline const QString newTab = QStringLiteral("Pallesk.newTab");
inline const QString rename = QStringLiteral("Pallesk.rename");
inline const QString duplicate = QStringLiteral("Pallesk.duplicate");
inline const QString moveToOtherPane = QStringLiteral("Pallesk.moveToOtherPane");
inline const QString swapPanes = QStringLiteral("Pallesk.swapPanes");
inline const QString getInfo = QStringLiteral("Pallesk.getInfo");
inline const QString copyPath = QStringLiteral("Pallesk.copyPath");
inline const QString showInFinder = QStringLiteral("Pallesk.showInFinder");
inline const QString eject = QStringLiteral("Pallesk.eject");
} // namespace Identifiers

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
// The optional items, offered only while customising, in table order: the toolbar's own and those of the
// registered command sets (PaneCommandSets::Registration::toolbarItems) placed among them by order.
[[nodiscard]] QList<Item> extraItems();
// The common-rule item with this identifier, standard or optional.
[[nodiscard]] std::optional<Item> commonItem(const QString& identifier);

// The 25 entries of a toolbar without a saved layout.
[[nodiscard]] const QStringList& defaultItemIdentifiers();
// The default entries, one more flexible space and the optional items (39 entries with the archive
// commands' Compress).
[[nodiscard]] QStringList allowedItemIdentifiers();

// An item's label in the customisation palette; empty for an unknown identifier.
[[nodiscard]] QString paletteLabel(const QString& identifier);
// Spaces may stand in the toolbar more than once; every other item at most once.
[[nodiscard]] bool isRepeatable(const QString& identifier);
// True for any identifier the toolbar can build.
[[nodiscard]] bool isKnown(const QString& identifier);

} // namespace MainToolbarItems

} // namespace Pallesk
