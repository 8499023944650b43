/*
 * Passes the search's questions and requests on to the pane controller and keeps the search bar's
 * state in fields of its own. Each bar setter writes its field first and then tells the attached
 * widget, if there is one, so a bar attached later is set up from the fields alone. The user's
 * changes travel the other way: barDidChange stores them and then calls onUserChange.
 */
#include "PaneSearchHost.h"

#include "PaneController.h"

namespace Pallesk {

PaneSearchHost::PaneSearchHost(PaneController& pane) : m_pane(pane) {}

PaneSearchHost::~PaneSearchHost()
{
    detachBar();
}

void PaneSearchHost::detachBar()
{
    if (m_bar && m_bar->detach)
        m_bar->detach();
    m_bar.reset();
}

void PaneSearchHost::attachBar(Bar bar)
{
    // The earlier widget has to be told to let go before m_bar is overwritten, as its detach call
    // would be lost with it.
    detachBar();
    m_bar = std::move(bar);
    m_bar->reset(m_scope, m_criteria.searchesContents);
    m_bar->configureScopes(m_subfoldersEnabled, m_thisComputerEnabled);
    m_bar->setShown(m_barShown);
    // resetBar counts on reset alone to stop the spinner, so after the reset above only a running
    // one needs passing on.
    if (m_spinnerRunning)
        m_bar->setSpinnerRunning(true);
}

void PaneSearchHost::barDidChange(Scope scope, const FileSearchQuery& criteria)
{
    // A change that comes in after the bar was detached is dropped, and the stored choices stay as
    // they were.
    if (!m_bar)
        return;
    // Both fields are set before onUserChange runs, so a handler that reads barScope or
    // barCriteria gets the new values.
    m_scope = scope;
    m_criteria = criteria;
    if (onUserChange)
        onUserChange();
}

bool PaneSearchHost::barHasFilters() const
{
    // searchesContents does not count as a filter: a contents search with kind, date and size left
    // at any answers false.
    return m_criteria.kind != FileSearchQuery::Kind::any ||
           m_criteria.modifiedWithin != FileSearchQuery::ModifiedWithin::anyTime ||
           m_criteria.size != FileSearchQuery::Size::any;
}

bool PaneSearchHost::isScopeEnabled(Scope scope) const
{
    switch (scope) {
    case Scope::thisFolder:
        return true;
    case Scope::subfolders:
        return m_subfoldersEnabled;
    case Scope::thisMac:
        return m_thisComputerEnabled;
    }
    return false;
}

// The pane

FileSystemProviderPtr PaneSearchHost::provider() const
{
    return m_pane.provider();
}

QString PaneSearchHost::currentPath() const
{
    return m_pane.currentPath();
}

std::optional<QString> PaneSearchHost::connectingServerName() const
{
    return m_pane.connectingServerName();
}

QString PaneSearchHost::folderName(const QString& path) const
{
    return m_pane.folderName(path);
}

QString PaneSearchHost::filterQuery() const
{
    return m_pane.filterQuery();
}

void PaneSearchHost::setFilterText(const QString& text)
{
    m_pane.filter().setText(text);
}

void PaneSearchHost::setLoadedItems(const QList<FileItem>& items)
{
    m_pane.listing().setUnorderedItems(items);
}

void PaneSearchHost::reloadItems(bool keepsSelection)
{
    m_pane.reloadItems(keepsSelection ? m_pane.selectedPaths() : QSet<QString>(), false);
}

void PaneSearchHost::reloadFolder()
{
    m_pane.navigate(m_pane.currentPath(), NavigationIntent::reload());
}

void PaneSearchHost::updateColumns()
{
    m_pane.updateColumns();
}

void PaneSearchHost::focusFilterField()
{
    Q_EMIT m_pane.filterFieldFocusRequested();
}

qsizetype PaneSearchHost::displayedItemCount() const
{
    return m_pane.items().size();
}

void PaneSearchHost::setNoResultsMessage(const std::optional<QString>& message)
{
    // An unchanged message is not announced again, so the signal stands for a real change.
    if (message == m_noResultsMessage)
        return;
    m_noResultsMessage = message;
    Q_EMIT m_pane.noResultsMessageChanged();
}

bool PaneSearchHost::showsTaggedItemsRoot() const
{
    return m_pane.isTaggedItemsRoot();
}

// The search bar

void PaneSearchHost::setBarShown(bool shown)
{
    m_barShown = shown;
    if (m_bar)
        m_bar->setShown(shown);
}

void PaneSearchHost::setBarScope(Scope scope)
{
    m_scope = scope;
    if (m_bar)
        m_bar->setScope(scope);
}

void PaneSearchHost::resetBar(Scope scope, bool searchesContents)
{
    // A fresh query also drops the kind, date and size picked before.
    m_criteria = FileSearchQuery();
    m_criteria.searchesContents = searchesContents;
    m_scope = scope;
    m_spinnerRunning = false;
    if (m_bar)
        m_bar->reset(scope, searchesContents);
}

void PaneSearchHost::configureBarScopes(bool subfoldersEnabled, bool thisComputerEnabled)
{
    // Contents searching does not come back by itself: disabling the whole computer and then
    // enabling it again leaves searchesContents false.
    m_subfoldersEnabled = subfoldersEnabled;
    m_thisComputerEnabled = thisComputerEnabled;
    // Contents can be read only where the whole computer can be searched.
    if (!thisComputerEnabled)
        m_criteria.searchesContents = false;
    if (m_bar)
        m_bar->configureScopes(subfoldersEnabled, thisComputerEnabled);
}

void PaneSearchHost::setSpinnerRunning(bool running)
{
    m_spinnerRunning = running;
    if (m_bar)
        m_bar->setSpinnerRunning(running);
}

} // namespace Pallesk
