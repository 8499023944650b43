/*
 * Hooks Docker into the sidebar, the browser windows and the path control through functions
 * installed on their classes. Opening a folder prefers a Docker provider already shown in the
 * window and runs the engine search only when neither selected pane has one.
 */
#include "DockerBrowsing.h"

#include "BrowserSplitViewController.h"
#include "DockerError.h"
#include "DockerFileSystemProvider.h"
#include "DualPaneViewController.h"
#include "Jobs.h"
#include "NavigationIntent.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "SidebarViewController.h"

#include <QPointer>

namespace Pallesk {

namespace {

std::shared_ptr<DockerFileSystemProvider> dockerProviderOf(PaneViewController* pane)
{
    // Null for a missing pane as well as for one that shows something other than Docker.
    if (!pane)
        return nullptr;
    return std::dynamic_pointer_cast<DockerFileSystemProvider>(pane->provider());
}

void browseDocker(const DockerEngineFinder& find, BrowserSplitViewController& browser, const QString& path)
{
    auto* dualPane = browser.dualPaneViewController();
    PaneViewController* active = dualPane->activePane();
    if (dockerProviderOf(active)) {
        active->navigate(path, NavigationIntent::visit());
        return;
    }
    auto* other = dualPane->otherTabs(dualPane->activeTabs())->selectedPane();
    if (const auto provider = dockerProviderOf(other)) {
        // The active pane gets its own provider object, copied from the other pane's, so no search
        // is needed.
        active->navigate(path, NavigationIntent::open(std::make_shared<DockerFileSystemProvider>(*provider)));
        dualPane->focusActivePane();
        return;
    }
    // The window or the pane may be closed while the search runs, so both are held weakly.
    const QPointer<DualPaneViewController> window(dualPane);
    const QPointer<PaneViewController> chosenIn(active);
    Jobs::run(
        dualPane, [find] { return find(); },
        [window, chosenIn, path](JobResult<std::optional<DockerEngine>>& found) {
            // A search that failed and one that found no engine end alike: the error appears in
            // the pane that was active when the folder was chosen.
            if (found.hasValue() && found.get()) {
                if (window)
                    window->showLocation(std::make_shared<DockerFileSystemProvider>(*found.get()), path);
                return;
            }
            if (chosenIn)
                chosenIn->presentError(std::make_exception_ptr(DockerError::notRunning()));
        });
}

} // namespace

void installDockerBrowsing(DockerEngineFinder find)
{
    if (!find)
        find = [] { return DockerEngine::locate(); };
    // Each probe runs the search again; nothing is remembered here, so an engine started later is
    // found.
    SidebarViewController::setDockerEngineLocator([find] { return find().has_value(); });
    BrowserSplitViewController::setDockerBrowser(
        [find](BrowserSplitViewController& browser, const QString& path) {
            browseDocker(find, browser, path);
        });
    PaneViewController::setFolderSymbolNamer([](const FileSystemProvider& provider, const QString& path) {
        return dynamic_cast<const DockerFileSystemProvider*>(&provider)
                   ? DockerFileSystemProvider::symbolName(path)
                   : std::nullopt;
    });
}

// The Docker commands' window hooks in the feature list (PresentFeatures).
void registerDockerBrowsing()
{
    installDockerBrowsing();
}

} // namespace Pallesk
