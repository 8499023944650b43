/*
 * Builds the tables behind the main toolbar and answers lookups by identifier. Two fixed tables
 * hold the toolbar's own command items, and the optional one is merged with what the command sets
 * register each time it is asked for. Lookup, palette labels and the allowed list all rest on
 * these tables, so an item added to either table reaches them without further changes. Transfers,
 * arrange, view mode, filter and the system items have no table entry and are handled by
 * identifier alone.
 */
#include "MainToolbarItems.h"

#include "PaneCommandSet.h"
#include "PaneCommands.h"
#include "PlatformWords.h"
#include "WindowCommands.h"

#include <algorithm>

namespace Pallesk::MainToolbarItems {

namespace C = PaneCommands;
namespace W = WindowCommands;

namespace {
Item item(const QString& identifier, const QString& text, const char* symbol, const QString& action,
          bool navigational = false)
{
    // The symbol is read as Latin-1, so symbol names in the tables must stay within that character
    // set.
    return {identifier, text, QString::fromLatin1(symbol), action, navigational};
}
} // namespace

const QList<Item>& standardItems()
{
    // Built on the first call and kept, so the platform's words are read once and the returned
    // reference stays valid for later callers.
    static const QList<Item> items = {
        item(Identifiers::back, QStringLiteral("Back"), "chevron.left", C::goBack, true),
        item(Identifiers::forward, QStringLiteral("Forward"), "chevron.right", C::goForward, true),
        item(Identifiers::enclosingFolder, QStringLiteral("Enclosing Folder"), "arrow.turn.left.up",
             C::goToEnclosingFolder),
        item(Identifiers::toggleHiddenFiles, QStringLiteral("Hidden Files"), "eye.slash",
             C::toggleHiddenFiles),
        item(Identifiers::reload, QStringLiteral("Refresh"), "arrow.clockwise", C::reload),
        item(Identifiers::quickLook, PlatformWords::preview(), "eye", C::toggleQuickLook),
        item(Identifiers::singlePane, QStringLiteral("Show Single Pane"), "rectangle.split.2x1",
             W::toggleSinglePane),
        item(Identifiers::newFolder, QStringLiteral("New Folder"), "folder.badge.plus", C::newFolder),
        item(Identifiers::copyToOtherPane, QStringLiteral("Copy to Other Pane"), "doc.on.doc",
             C::copyToOtherPane),
        item(Identifiers::moveToTrash, QStringLiteral("Move to %1").arg(PlatformWords::trash()), "trash",
             C::moveToTrash),
        item(Identifiers::openInTerminal, QStringLiteral("Open in %1").arg(PlatformWords::terminal()),
             "apple.terminal", C::openInTerminal),
        item(Identifiers::connectToServer, QStringLiteral("Connect to Server"), "network",
             W::connectToServer),
    };
    return items;
}

namespace {

// The toolbar's own optional items, in table order.
const QList<Item>& builtInExtraItems()
{
    // Position matters here: extraItems() derives each entry's order from its index, so inserting
    // a row shifts every later one by ten against the orders the command sets chose.
    static const QList<Item> items = {
        item(Identifiers::spaceMap, QStringLiteral("Space Map"), "square.split.bottomrightquarter",
             W::toggleSpaceMap),
        item(Identifiers::terminal, PlatformWords::terminal(), "apple.terminal", W::toggleTerminal),
        item(Identifiers::newFile, QStringLiteral("New File"), "doc.badge.plus", C::newFile),
        item(Identifiers::newTab, QStringLiteral("New Tab"), "macwindow.badge.plus", W::newTab),
        item(Identifiers::rename, QStringLiteral("Rename"), "character.cursor.ibeam", C::renameSelection),
        item(Identifiers::duplicate, QStringLiteral("Duplicate"), "plus.square.on.square", C::duplicate),
        item(Identifiers::moveToOtherPane, QStringLiteral("Move to Other Pane"), "arrow.right.square",
             C::moveToOtherPane),
        item(Identifiers::swapPanes, QStringLiteral("Swap Panes"), "arrow.left.arrow.right", W::swapPanes),
        item(Identifiers::getInfo, QStringLiteral("Get Info"), "info.circle", C::getInfo),
        item(Identifiers::copyPath, QStringLiteral("Copy Path"), "link", C::copyPath),
        item(Identifiers::showInFinder, PlatformWords::showInFileManager(), "finder", C::showInFinder),
        item(Identifiers::eject, QStringLiteral("Eject"), "eject", C::ejectVolume),
    };
    return items;
}

} // namespace

QList<Item> extraItems()
{
    // The sets' items stand between the toolbar's own by order (FeatureToolbarItem), theirs in steps of ten.
    QList<std::pair<int, Item>> placed;
    const auto& builtIn = builtInExtraItems();
    // Index 0 gets 10, so Space Map stands at 10, Duplicate at 60, Move to Other Pane at 70 and
    // Eject at 120. A registered item with order 65 therefore lands between Duplicate and Move to
    // Other Pane.
    for (qsizetype index = 0; index < builtIn.size(); ++index)
        placed.append({int(index + 1) * 10, builtIn.at(index)});
    for (const auto& registration : PaneCommandSets::registered()) {
        for (const auto& extra : registration.toolbarItems)
            placed.append(
                {extra.order, {extra.identifier, extra.text, extra.symbol, extra.commandID, false}});
    }
    // The sort must be stable: on equal orders the toolbar's own item stays ahead of a registered
    // one, and registered items keep their registration order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Item> items;
    for (const auto& [order, extra] : placed)
        items.append(extra);
    return items;
}

std::optional<Item> commonItem(const QString& identifier)
{
    // Held in a local because the loop takes its address; the match is returned by value since
    // this list ends with the call.
    const auto extras = extraItems();
    // The standard items are searched first, so they win if a registered item reuses one of their
    // identifiers.
    for (const auto* list : {&standardItems(), &extras}) {
        for (const auto& candidate : *list) {
            if (candidate.identifier == identifier)
                return candidate;
        }
    }
    return std::nullopt;
}

const QStringList& defaultItemIdentifiers()
{
    static const QStringList identifiers = {
        System::toggleSidebar,
        System::sidebarTrackingSeparator,
        Identifiers::back,
        Identifiers::forward,
        Identifiers::enclosingFolder,
        System::space,
        viewMode,
        arrange,
        Identifiers::toggleHiddenFiles,
        Identifiers::quickLook,
        Identifiers::singlePane,
        System::space,
        Identifiers::newFolder,
        Identifiers::copyToOtherPane,
        Identifiers::moveToTrash,
        Identifiers::reload,
        System::space,
        Identifiers::openInTerminal,
        Identifiers::connectToServer,
        transfers,
        System::flexibleSpace,
        filter,
        System::inspectorTrackingSeparator,
        System::flexibleSpace,
        System::toggleInspector,
    };
    return identifiers;
}

QStringList allowedItemIdentifiers()
{
    // Appending to this copy detaches it from the shared static list, which keeps its 25 entries.
    QStringList list = defaultItemIdentifiers();
    // The default already holds two flexible spaces, so the result has three; callers can't treat
    // the list as a set of unique identifiers.
    list.append(System::flexibleSpace);
    for (const auto& extra : extraItems())
        list.append(extra.identifier);
    return list;
}

QString paletteLabel(const QString& identifier)
{
    // Command items, registered ones included, take their label from their table text; only
    // identifiers without an entry reach the comparisons below.
    if (const auto common = commonItem(identifier))
        return common->text;
    if (identifier == transfers)
        return QStringLiteral("Transfers");
    if (identifier == arrange)
        return QStringLiteral("Arrange");
    if (identifier == viewMode)
        return QStringLiteral("View");
    if (identifier == filter)
        return QStringLiteral("Search");
    if (identifier == System::toggleSidebar)
        return QStringLiteral("Toggle Sidebar");
    if (identifier == System::toggleInspector)
        return QStringLiteral("Toggle Inspector");
    if (identifier == System::space)
        return QStringLiteral("Space");
    if (identifier == System::flexibleSpace)
        return QStringLiteral("Flexible Space");
    if (identifier == System::sidebarTrackingSeparator || identifier == System::inspectorTrackingSeparator)
        return QStringLiteral("Separator");
    return {};
}

bool isRepeatable(const QString& identifier)
{
    // The tracking separators are not repeatable, although they share one palette label.
    return identifier == System::space || identifier == System::flexibleSpace;
}

bool isKnown(const QString& identifier)
{
    // The allowed list is rebuilt on each call, so a command set's identifier is known only once
    // that set is registered.
    return allowedItemIdentifiers().contains(identifier);
}

} // namespace Pallesk::MainToolbarItems
