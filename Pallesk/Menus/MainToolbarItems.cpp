#include "MainToolbarItems.h"

#include "PlatformWords.h"

namespace Pallesk::MainToolbarItems {

namespace {
Item item(const char* name, const QString& text, const char* symbol, const char* action,
          bool navigational = false)
{
    return {QStringLiteral("Pallesk.") + QLatin1String(name), text, QString::fromLatin1(symbol),
            QString::fromLatin1(action), navigational};
}
} // namespace

const QList<Item>& standardItems()
{
    static const QList<Item> items = {
        item("back", QStringLiteral("Back"), "chevron.left", "goBack", true),
        item("forward", QStringLiteral("Forward"), "chevron.right", "goForward", true),
        item("enclosingFolder", QStringLiteral("Enclosing Folder"), "arrow.turn.left.up",
             "goToEnclosingFolder"),
        item("toggleHiddenFiles", QStringLiteral("Hidden Files"), "eye.slash", "toggleHiddenFiles"),
        item("reload", QStringLiteral("Refresh"), "arrow.clockwise", "reload"),
        item("quickLook", PlatformWords::preview(), "eye", "toggleQuickLook"),
        item("singlePane", QStringLiteral("Show Single Pane"), "rectangle.split.2x1", "toggleSinglePane"),
        item("newFolder", QStringLiteral("New Folder"), "folder.badge.plus", "newFolder"),
        item("copyToOtherPane", QStringLiteral("Copy to Other Pane"), "doc.on.doc", "copyToOtherPane"),
        item("moveToTrash", QStringLiteral("Move to %1").arg(PlatformWords::trash()), "trash", "moveToTrash"),
        item("openInTerminal", QStringLiteral("Open in %1").arg(PlatformWords::terminal()), "apple.terminal",
             "openInTerminal"),
        item("connectToServer", QStringLiteral("Connect to Server"), "network", "connectToServer"),
    };
    return items;
}

const QList<Item>& extraItems()
{
    static const QList<Item> items = {
        item("spaceMap", QStringLiteral("Space Map"), "square.split.bottomrightquarter", "toggleSpaceMap"),
        item("terminal", PlatformWords::terminal(), "apple.terminal", "toggleTerminal"),
        item("newFile", QStringLiteral("New File"), "doc.badge.plus", "newFile"),
        item("newTab", QStringLiteral("New Tab"), "macwindow.badge.plus", "newTab"),
        item("rename", QStringLiteral("Rename"), "character.cursor.ibeam", "renameSelection"),
        item("duplicate", QStringLiteral("Duplicate"), "plus.square.on.square", "duplicate"),
        item("compress", QStringLiteral("Compress"), "archivebox", "compress"),
        item("moveToOtherPane", QStringLiteral("Move to Other Pane"), "arrow.right.square",
             "moveToOtherPane"),
        item("swapPanes", QStringLiteral("Swap Panes"), "arrow.left.arrow.right", "swapPanes"),
        item("getInfo", QStringLiteral("Get Info"), "info.circle", "getInfo"),
        item("copyPath", QStringLiteral("Copy Path"), "link", "copyPath"),
        item("showInFinder", PlatformWords::showInFileManager(), "finder", "showInFinder"),
        item("eject", QStringLiteral("Eject"), "eject", "ejectVolume"),
    };
    return items;
}

std::optional<Item> commonItem(const QString& identifier)
{
    for (const auto* list : {&standardItems(), &extraItems()}) {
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
        QStringLiteral("Pallesk.back"),
        QStringLiteral("Pallesk.forward"),
        QStringLiteral("Pallesk.enclosingFolder"),
        System::space,
        viewMode,
        arrange,
        QStringLiteral("Pallesk.toggleHiddenFiles"),
        QStringLiteral("Pallesk.quickLook"),
        QStringLiteral("Pallesk.singlePane"),
        System::space,
        QStringLiteral("Pallesk.newFolder"),
        QStringLiteral("Pallesk.copyToOtherPane"),
        QStringLiteral("Pallesk.moveToTrash"),
        QStringLiteral("Pallesk.reload"),
        System::space,
        QStringLiteral("Pallesk.openInTerminal"),
        QStringLiteral("Pallesk.connectToServer"),
        transfers,
        System::flexibleSpace,
        filter,
        System::inspectorTrackingSeparator,
        System::flexibleSpace,
        System::toggleInspector,
    };
    return identifiers;
}

const QStringList& allowedItemIdentifiers()
{
    static const QStringList identifiers = [] {
        QStringList list = defaultItemIdentifiers();
        list.append(System::flexibleSpace);
        for (const auto& extra : extraItems())
            list.append(extra.identifier);
        return list;
    }();
    return identifiers;
}

QString paletteLabel(const QString& identifier)
{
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
    return identifier == System::space || identifier == System::flexibleSpace;
}

bool isKnown(const QString& identifier)
{
    return allowedItemIdentifiers().contains(identifier);
}

} // namespace Pallesk::MainToolbarItems
