/*
 * Fills a set of hooks with a workspace lister and three command senders, then hands it to the
 * quick-open sources. The lister reads the store each time it is called, so later changes to the
 * saved workspaces show without installing again.
 */
#include "QuickOpenWindowHooks.h"

#include "CommandRouter.h"
#include "QuickOpenSources.h"
#include "WindowCommands.h"
#include "WorkspaceStore.h"

namespace Pallesk {

namespace {

std::function<void(const QVariant&, QWidget*)> sender(const QString& id)
{
    // The id is captured by value because the closure outlives this call.
    return [id](const QVariant& representedObject, QWidget* start) {
        Command command;
        command.id = id;
        command.representedObject = representedObject;
        CommandRouter::shared().perform(command, start);
    };
}

} // namespace

void installQuickOpenWindowHooks()
{
    QuickOpenSources::WindowHooks hooks;
    hooks.workspaces = [] {
        QList<QuickOpenSources::Workspace> workspaces;
        for (const auto& workspace : WorkspaceStore::shared().workspaces())
            workspaces.append({workspace.id, workspace.name});
        return workspaces;
    };
    hooks.openWorkspace = sender(WindowCommands::openWorkspace);
    hooks.connectToSavedServer = sender(WindowCommands::connectToSavedServer);
    hooks.connectToSavedServerFolder = sender(WindowCommands::connectToSavedServerFolder);
    hooks.excludedCommands = {WindowCommands::openWorkspace};
    QuickOpenSources::installWindowHooks(std::move(hooks));
}

} // namespace Pallesk
