/*
 * Answers the browsing, sorting, filtering and view commands of one pane. handles() tells whether
 * an id belongs here, isEnabled() and updateItem() derive an item's state from the pane, and
 * perform() passes the command to the pane or one of its parts. No state is kept here beyond the
 * reference to the pane, so each answer reflects the pane as it is at the moment of asking.
 */
#include "PaneBrowsingCommands.h"

#include "FileSortOrder.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneSearch.h"

namespace Pallesk {

namespace C = PaneCommands;

PaneBrowsingCommands::PaneBrowsingCommands(PaneController& controller) : m_controller(controller) {}

const QStringList& PaneBrowsingCommands::commandIDs()
{
    // handles() looks only at this list, so a new command needs its id here as well as a branch in
    // perform(). A branch in isEnabled() is needed only if the command can be unavailable.
    static const QStringList ids{
        C::goBack,
        C::goForward,
        C::goToEnclosingFolder,
        C::goToLocation,
        C::openSelection,
        C::openInNewTab,
        C::duplicateInOtherPane,
        C::toggleHiddenFiles,
        C::reload,
        C::arrangeBy,
        C::sortAscending,
        C::sortDescending,
        C::filterFromToolbar,
        C::showFilter,
        C::showSearch,
        C::dismissQuickLookOrFilter,
        C::showAsIcons,
        C::showAsList,
        C::showAsColumns,
        C::switchViewMode,
        C::toggleQuickLook,
    };
    return ids;
}

bool PaneBrowsingCommands::handles(const QString& id) const
{
    return commandIDs().contains(id);
}

bool PaneBrowsingCommands::isEnabled(const QString& id) const
{
    const auto& pane = m_controller;
    const bool managed = pane.provider()->listsManagedObjects();
    // Back has more uses than history: it stays available while a file is shown as a folder, while
    // a folder is loading and while the search bar is visible, even if there is no earlier place
    // to return to.
    if (id == C::goBack)
        return pane.history().canGoBack() || pane.browsing().showsFileAsFolder() ||
               pane.loadingFolderPath().has_value() || pane.isSearchBarVisible();
    if (id == C::goForward)
        return pane.history().canGoForward();
    // A file shown as a folder can be left upwards even when no enclosing path is known.
    if (id == C::goToEnclosingFolder)
        return pane.browsing().enclosingFolderPath().has_value() || pane.browsing().showsFileAsFolder();
    if (id == C::showSearch)
        return PaneSearch::canSearchSubfolders(*pane.provider());
    if (id == C::openInNewTab)
        return pane.isOneFolderSelected();
    // Among managed objects only a single selected folder can be opened. With two files selected,
    // the command is enabled in an ordinary listing and disabled in a managed one.
    if (id == C::openSelection)
        return managed ? pane.isOneFolderSelected() : pane.hasSelection();
    if (id == C::toggleQuickLook)
        return !managed && pane.hasSelection();
    // Ids without a rule above are enabled, such as reload and the view modes.
    return true;
}

void PaneBrowsingCommands::updateItem(CommandItem& item) const
{
    const auto& pane = m_controller;
    const QString& id = item.id;
    // The symbol shows the present state while the tooltip names what a click will do: with hidden
    // files visible they are "eye" and "Hide Hidden Files". Returning here keeps check marks off
    // toolbar items.
    if (item.kind == CommandItem::Kind::toolbarItem) {
        if (id == C::toggleHiddenFiles) {
            item.symbolName = pane.showsHiddenFiles() ? QStringLiteral("eye") : QStringLiteral("eye.slash");
            item.toolTip = pane.showsHiddenFiles() ? QStringLiteral("Hide Hidden Files")
                                                   : QStringLiteral("Show Hidden Files");
        }
        return;
    }
    if (item.kind != CommandItem::Kind::menuItem)
        return;
    // The arrange items share one command id and are told apart by the sort field in their
    // represented object. Its type is tested first, so an item that carries no string is not
    // ticked. Ascending and descending read the same flag, so exactly one of the two is ticked.
    if (id == C::toggleHiddenFiles)
        item.checked = pane.showsHiddenFiles();
    else if (id == C::showAsIcons)
        item.checked = pane.viewMode() == FileViewMode::icons;
    else if (id == C::showAsList)
        item.checked = pane.viewMode() == FileViewMode::list;
    else if (id == C::showAsColumns)
        item.checked = pane.viewMode() == FileViewMode::columns;
    else if (id == C::arrangeBy)
        item.checked = item.representedObject.typeId() == QMetaType::QString &&
                       item.representedObject.toString() == FileSortFields::rawValue(pane.sortOrder().field);
    else if (id == C::sortAscending)
        item.checked = pane.sortOrder().isAscending;
    else if (id == C::sortDescending)
        item.checked = !pane.sortOrder().isAscending;
}

void PaneBrowsingCommands::perform(const Command& command)
{
    auto& pane = m_controller;
    const QString& id = command.id;
    // The chain does not ask isEnabled() again, so that test is the caller's to make. An id that
    // matches no branch does nothing. Reload is a navigation to the current path with its own
    // intent.
    if (id == C::goBack)
        pane.browsing().goBack();
    else if (id == C::goForward)
        pane.browsing().goForward();
    else if (id == C::goToEnclosingFolder)
        pane.browsing().openEnclosingFolder();
    else if (id == C::goToLocation)
        pane.browsing().goToLocation(command);
    else if (id == C::openSelection)
        pane.openSelectedItems();
    else if (id == C::openInNewTab)
        pane.browsing().openInNewTab();
    else if (id == C::duplicateInOtherPane)
        Q_EMIT pane.duplicateInOtherPaneRequested();
    else if (id == C::toggleHiddenFiles)
        pane.toggleHiddenFiles();
    else if (id == C::reload)
        pane.navigate(pane.currentPath(), NavigationIntent::reload());
    else if (id == C::arrangeBy)
        pane.browsing().arrangeBy(command);
    else if (id == C::sortAscending)
        pane.sorting().setDirection(true);
    else if (id == C::sortDescending)
        pane.sorting().setDirection(false);
    else if (id == C::filterFromToolbar) {
        // The query is stored before the filter is updated, so that the update can work with the
        // new text.
        pane.setFilterQuery(command.stringValue);
        pane.updateFilter();
    } else if (id == C::showFilter)
        pane.showFilter();
    else if (id == C::showSearch)
        pane.search().showSearch();
    else if (id == C::dismissQuickLookOrFilter)
        pane.dismissQuickLookOrFilter();
    else if (id == C::showAsIcons)
        pane.setViewMode(FileViewMode::icons);
    else if (id == C::showAsList)
        pane.setViewMode(FileViewMode::list);
    else if (id == C::showAsColumns)
        pane.setViewMode(FileViewMode::columns);
    else if (id == C::switchViewMode) {
        // A command without an index, or with one that stands for no view mode, leaves the present
        // mode as it is.
        if (const auto mode =
                command.selectedIndex ? FileViewModes::fromIndex(*command.selectedIndex) : std::nullopt)
            pane.setViewMode(*mode);
    } else if (id == C::toggleQuickLook) {
        // This member is a callable that may be unset, in which case the command does nothing.
        if (pane.toggleQuickLook)
            pane.toggleQuickLook();
    }
}

} // namespace Pallesk
