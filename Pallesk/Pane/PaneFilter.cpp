/*
 * Narrows the pane's rows to what the user types and handles the keys of the filter field. It
 * works through the pane it refers to: the search does the filtering, the search bar supplies
 * further criteria, and the pane reloads and selects rows. Emptying the filter only clears the
 * texts and posts a notification, so callers then close the search and reload.
 */
#include "PaneFilter.h"

#include "FileListModel.h"
#include "NotificationCenter.h"
#include "PaneController.h"
#include "PaneSearch.h"
#include "PaneSearchHost.h"

namespace Pallesk {

PaneFilter::PaneFilter(PaneController& pane) : m_pane(pane) {}

void PaneFilter::empty()
{
    m_text.clear();
    m_query.clear();
    NotificationCenter::shared().post(Notifications::paneFilterDidChange, m_pane.paneObject());
}

void PaneFilter::update()
{
    m_pane.search().updateFilter();
}

void PaneFilter::show()
{
    auto& host = m_pane.searchHost();
    if (m_pane.isSearchBarVisible() && host.barScope() != PaneSearch::Scope::thisFolder) {
        // criteria() gives nothing in any other scope, so the bar must be on this folder.
        host.setBarScope(PaneSearch::Scope::thisFolder);
        update();
    }
    Q_EMIT m_pane.filterFieldFocusRequested();
}

bool PaneFilter::handleFieldCommand(FilterFieldCommand command)
{
    switch (command) {
    case FilterFieldCommand::cancelOperation:
        empty();
        m_pane.search().closeSearch();
        m_pane.reloadItems(m_pane.selectedPaths(), true);
        Q_EMIT m_pane.focusFileViewRequested();
        return true;
    case FilterFieldCommand::moveDown:
    case FilterFieldCommand::insertNewline:
        moveFocusToFileView();
        return true;
    case FilterFieldCommand::other:
        break;
    }
    // Tells the field to treat the key as ordinary input.
    return false;
}

void PaneFilter::moveFocusToFileView()
{
    Q_EMIT m_pane.focusFileViewRequested();
    // An existing selection is kept; otherwise the first row gives the arrow keys a starting
    // point.
    if (!m_pane.hasSelection() && !m_pane.items().isEmpty()) {
        m_pane.selectRows({0});
        Q_EMIT m_pane.scrollToRowRequested(0);
    }
}

// Each call undoes one thing: a running task first, then Quick Look, then the filter.
void PaneFilter::dismiss()
{
    if (m_pane.cancelPaneTask && m_pane.cancelPaneTask())
        return;
    if (m_pane.dismissQuickLook && m_pane.dismissQuickLook())
        return;
    if (m_query.isEmpty() && !m_pane.isSearchBarVisible())
        return;
    empty();
    m_pane.search().closeSearch();
    m_pane.reloadItems(m_pane.selectedPaths(), true);
}

std::optional<FileSearchQuery> PaneFilter::criteria() const
{
    const auto& host = m_pane.searchHost();
    if (!host.isBarShown() || host.barScope() != PaneSearch::Scope::thisFolder || !host.barHasFilters())
        return std::nullopt;
    FileSearchQuery criteria = host.barCriteria();
    criteria.text.clear();
    return criteria;
}

} // namespace Pallesk
