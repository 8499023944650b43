#pragma once

#include "PaneCommands.h"

#include <QString>

namespace Pallesk {

// The ids of the commands a main window answers above its panes: its own (minimise, zoom, close, full
// screen, toolbar, transfers popover), the browser view's (inspector, space map, transfer details, servers),
// the dual pane's and the tab sets'. Menus, the toolbar and the responders use these; the toolbar's stored
// layouts hold item identifiers, not these ids.
namespace WindowCommands {

// The window
inline const QString performMiniaturize = QStringLiteral("performMiniaturize");
inline const QString performZoom = QStringLiteral("performZoom");
inline const QString performClose = QStringLiteral("performClose");
inline const QString toggleFullScreen = QStringLiteral("toggleFullScreen");
inline const QString runToolbarCustomizationPalette = QStringLiteral("runToolbarCustomizationPalette");
inline const QString showTransfers = QStringLiteral("showTransfers");
inline const QString toggleSidebar = QStringLiteral("toggleSidebar");
inline const QString toggleInspector = QStringLiteral("toggleInspector");
inline const QString& showQuickOpen = PaneCommands::showQuickOpen;

// The browser view
inline const QString toggleSpaceMap = QStringLiteral("toggleSpaceMap");
inline const QString toggleTransferDetails = QStringLiteral("toggleTransferDetails");
inline const QString connectToServer = QStringLiteral("connectToServer");
inline const QString connectToSavedServer = QStringLiteral("connectToSavedServer");
inline const QString connectToSavedServerFolder = QStringLiteral("connectToSavedServerFolder");
inline const QString editSavedServer = QStringLiteral("editSavedServer");
inline const QString duplicateSavedServer = QStringLiteral("duplicateSavedServer");

// The dual pane
inline const QString swapPanes = QStringLiteral("swapPanes");
inline const QString toggleSyncBrowsing = QStringLiteral("toggleSyncBrowsing");
inline const QString toggleSinglePane = QStringLiteral("toggleSinglePane");
inline const QString moveTabToOtherPane = QStringLiteral("moveTabToOtherPane");
inline const QString duplicateTabInOtherPane = QStringLiteral("duplicateTabInOtherPane");
// Save Workspace… and a saved workspace of the Workspaces menu (its id as represented object).
inline const QString saveWorkspace = QStringLiteral("saveWorkspace");
inline const QString openWorkspace = QStringLiteral("openWorkspace");

// The tab sets (Show Next Tab and Show Previous Tab are pane commands the tab set takes over)
inline const QString newTab = QStringLiteral("newTab");
inline const QString closeTab = QStringLiteral("closeTab");
inline const QString closeOtherTabs = QStringLiteral("closeOtherTabs");
inline const QString closeTabsToTheRight = QStringLiteral("closeTabsToTheRight");
inline const QString selectTabByNumber = QStringLiteral("selectTabByNumber");
inline const QString disconnectTab = QStringLiteral("disconnectTab");
inline const QString copyFolderPath = QStringLiteral("copyFolderPath");
inline const QString copyFolderURL = QStringLiteral("copyFolderURL");
inline const QString showFolderInFinder = QStringLiteral("showFolderInFinder");
inline const QString openFolderInTerminal = QStringLiteral("openFolderInTerminal");
inline const QString toggleTerminal = QStringLiteral("toggleTerminal");

} // namespace WindowCommands

} // namespace Pallesk
