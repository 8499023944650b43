/*
 * Wraps one PaneController, which it creates and owns, and passes state such as the provider,
 * history, filter, hidden files and folder sizes through to it. Only the view mode and the active
 * indicator are kept here. The accessors for views return null and the selection getters return
 * empty containers, so callers must cope with both.
 */
#include "PaneViewController.h"

#include "ActivePaneIndicatorView.h"
#include "PaneController.h"

namespace Pallesk {

// The provider is moved into the controller and is no longer usable here; later reads go through
// provider(). The view mode is given to the controller and also kept in m_viewMode.
PaneViewController::PaneViewController(FileSystemProviderPtr provider, const QString& path, FileViewMode viewMode,
                                       QObject* parent)
    : QObject(parent), m_controller(std::make_unique<PaneController>(std::move(provider), path, viewMode)),
      m_viewMode(viewMode)
{
}

// unique_ptr needs the complete PaneController type to delete it, which this file has through its
// include.
PaneViewController::~PaneViewController() = default;

bool PaneViewController::isActive() const { return m_controller->isActive(); }
void PaneViewController::setActive(bool isActive) { m_controller->setActive(isActive); }

ActivePaneIndicatorView* PaneViewController::activeIndicator()
{
    // The indicator is made on first request and kept, so repeated calls get the same view. It is
    // constructed without a parent, so this object's QObject tree does not own it.
    if (!m_activeIndicator)
        m_activeIndicator = new ActivePaneIndicatorView;
    return m_activeIndicator;
}

// Answers from m_viewMode and does not ask the controller.
FileViewMode PaneViewController::viewMode() const { return m_viewMode; }
void PaneViewController::setViewMode(FileViewMode mode) { m_viewMode = mode; }
// Hands on a reference; copy the pointer to keep a provider in use across a change of the pane's
// location.
const FileSystemProviderPtr& PaneViewController::provider() const { return m_controller->provider(); }
const NavigationHistory& PaneViewController::history() const { return m_controller->history(); }
std::optional<QString> PaneViewController::connectingServerName() const { return m_controller->connectingServerName(); }
bool PaneViewController::showsHiddenFiles() const { return m_controller->showsHiddenFiles(); }
void PaneViewController::setShowsHiddenFiles(bool shows) { m_controller->setShowsHiddenFiles(shows); }
std::optional<QSet<QString>> PaneViewController::pathsToSelectAfterReload() const { return m_controller->pathsToSelectAfterReload(); }
// An empty optional is passed on as it is, and so stays distinct from a set that holds no paths.
void PaneViewController::setPathsToSelectAfterReload(std::optional<QSet<QString>> paths) { m_controller->setPathsToSelectAfterReload(std::move(paths)); }
QString PaneViewController::filterQuery() const { return m_controller->filterQuery(); }
void PaneViewController::setFilterQuery(const QString& query) { m_controller->setFilterQuery(query); }
// Returns the hash by value, so changing the result does not reach the controller;
// setMeasuredFolderSizes does that.
QHash<QString, qint64> PaneViewController::measuredFolderSizes() const { return m_controller->measuredFolderSizes(); }
void PaneViewController::setMeasuredFolderSizes(const QHash<QString, qint64>& sizes) { m_controller->setMeasuredFolderSizes(sizes); }

QWidget* PaneViewController::view() { return nullptr; }
PaneTerminalSplitView* PaneViewController::tabContentView() { return nullptr; }
QLabel* PaneViewController::statusLabel() { return nullptr; }
PaneProgressView* PaneViewController::progressView() { return nullptr; }
FileTableView* PaneViewController::tableView() { return nullptr; }
QWidget* PaneViewController::currentFileView() { return nullptr; }
void PaneViewController::focusCurrentFileView() {}

const QList<FileItem>& PaneViewController::items() const { return m_controller->items(); }
QList<FileItem> PaneViewController::selectedItems() const { return {}; }
QSet<QString> PaneViewController::selectedPaths() const { return {}; }
void PaneViewController::selectItem(const QString&) {}

void PaneViewController::navigate(const QString&, const NavigationIntent&, bool, ErrorAction) {}
void PaneViewController::openLocalFolder(const QString&) {}
void PaneViewController::openLocation(const FileSystemProviderPtr&, const QString&) {}
void PaneViewController::applySortOrder(const FileSortOrder&) {}
FileSortOrder PaneViewController::sortOrder() const { return m_controller->sortOrder(); }

void PaneViewController::showConnecting(const QString&, std::function<void()>) {}
void PaneViewController::showConnectionFailure(const QString&, const std::exception_ptr&, std::function<void()>) {}
void PaneViewController::presentError(const std::exception_ptr&) {}
QString PaneViewController::folderName(const QString& path) const { return path; }
QString PaneViewController::currentFolderTitle() const { return {}; }
// The title is the history's current path, unshortened.
QString PaneViewController::locationTitle() const { return history().currentPath; }

void PaneViewController::updateFilter() {}
bool PaneViewController::handleFilterFieldCommand(FilterFieldCommand) { return false; }
void PaneViewController::tearDown() {}

// The constructor fills m_controller and nothing here resets it, so the dereference holds for the
// object's whole life. The reference must not outlive this object.
PaneController& PaneViewController::controller() { return *m_controller; }
const PaneController& PaneViewController::controller() const { return *m_controller; }

bool PaneViewController::respondsToCommand(const QString&) const { return false; }
void PaneViewController::performCommand(const Command&) {}
bool PaneViewController::validateCommand(CommandItem&) { return true; }

void PaneViewController::loadView() {}
void PaneViewController::wireController() {}

} // namespace Pallesk
