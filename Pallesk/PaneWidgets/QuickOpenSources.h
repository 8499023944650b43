#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>

class QWidget;

namespace Pallesk {

// What the quick-open palette of a pane gathers from the layers above the pane. The window installs the
// workspaces and the commands that open a workspace or a saved server (MainWindowController), the main
// menu the submenus that the walk of the menu bar leaves out (the Go menu's recent folders and servers,
// which the palette offers as items of their own). Without them the palette offers no workspaces, its
// server items do nothing, and every submenu is walked.
namespace QuickOpenSources {

struct Workspace {
    QUuid id;
    QString name;
};

struct WindowHooks {
    std::function<QList<Workspace>()> workspaces;
    // Each sends its command with the represented object through the command chain from start.
    std::function<void(const QVariant& representedObject, QWidget* start)> openWorkspace;
    std::function<void(const QVariant& representedObject, QWidget* start)> connectToSavedServer;
    std::function<void(const QVariant& representedObject, QWidget* start)> connectToSavedServerFolder;
    // Menu commands that the walk leaves out (the workspaces of the Workspaces menu).
    QStringList excludedCommands;
};

void installWindowHooks(WindowHooks hooks);
[[nodiscard]] const WindowHooks& windowHooks();

void installSkippedMenus(std::function<QList<QMenu*>()> menus);
[[nodiscard]] QList<QMenu*> skippedMenus();

} // namespace QuickOpenSources

} // namespace Pallesk
