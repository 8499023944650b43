#pragma once

#include "StandardCommands.h"

#include <QString>

namespace Pallesk {

// The ids of the commands that reach a pane through the command router. Menus, the toolbar and the file
// views send them without a target; the pane validates and performs those it implements. The commands of a
// feature area (Git, archives, audio CDs, Docker, batch rename) and of a server kind have their ids in the
// area's own header (GitCommands.h, S3Commands.h), beside the set that answers them.
namespace PaneCommands {

// Navigation and viewing
inline const QString goBack = QStringLiteral("goBack");
inline const QString goForward = QStringLiteral("goForward");
inline const QString goToEnclosingFolder = QStringLiteral("goToEnclosingFolder");
inline const QString goToLocation = QStringLiteral("goToLocation");
inline const QString openSelection = QStringLiteral("openSelection");
inline const QString openInNewTab = QStringLiteral("openInNewTab");
inline const QString duplicateInOtherPane = QStringLiteral("duplicateInOtherPane");
inline const QString toggleHiddenFiles = QStringLiteral("toggleHiddenFiles");
inline const QString reload = QStringLiteral("reload");
inline const QString arrangeBy = QStringLiteral("arrangeBy");
inline const QString sortAscending = QStringLiteral("sortAscending");
inline const QString sortDescending = QStringLiteral("sortDescending");
inline const QString filterFromToolbar = QStringLiteral("filterFromToolbar");
inline const QString showFilter = QStringLiteral("showFilter");
inline const QString dismissQuickLookOrFilter = QStringLiteral("dismissQuickLookOrFilter");
inline const QString pathControlClicked = QStringLiteral("pathControlClicked");
inline const QString showAsIcons = QStringLiteral("showAsIcons");
inline const QString showAsList = QStringLiteral("showAsList");
inline const QString showAsColumns = QStringLiteral("showAsColumns");
inline const QString switchViewMode = QStringLiteral("switchViewMode");
inline const QString toggleQuickLook = QStringLiteral("toggleQuickLook");
inline const QString showGoToFolder = QStringLiteral("showGoToFolder");
inline const QString showSearch = QStringLiteral("showSearch");
inline const QString& selectAll = StandardCommands::selectAll;
inline const QString deselectAllItems = QStringLiteral("deselectAllItems");
inline const QString invertSelection = QStringLiteral("invertSelection");
inline const QString showQuickSelect = QStringLiteral("showQuickSelect");
// The Go menu's Quick Open; the window's menus send it, the pane opens its palette.
inline const QString showQuickOpen = QStringLiteral("showQuickOpen");
inline const QString selectNextTab = QStringLiteral("selectNextTab");
inline const QString selectPreviousTab = QStringLiteral("selectPreviousTab");

// File commands
inline const QString moveToTrash = QStringLiteral("moveToTrash");
// Deletes the selection without the Trash, after the permanent-deletion question (Shift+Delete).
inline const QString deleteImmediately = QStringLiteral("deleteImmediately");
inline const QString duplicate = QStringLiteral("duplicate");
inline const QString renameSelection = QStringLiteral("renameSelection");
inline const QString newFolder = QStringLiteral("newFolder");
inline const QString newFile = QStringLiteral("newFile");
inline const QString newFromTemplate = QStringLiteral("newFromTemplate");
inline const QString saveAsTemplate = QStringLiteral("saveAsTemplate");
inline const QString makeAlias = QStringLiteral("makeAlias");
inline const QString makeSymbolicLink = QStringLiteral("makeSymbolicLink");
inline const QString showTemplatesFolder = QStringLiteral("showTemplatesFolder");
inline const QString& copy = StandardCommands::copy;
inline const QString& paste = StandardCommands::paste;
inline const QString moveItemsHere = QStringLiteral("moveItemsHere");
inline const QString showInFinder = QStringLiteral("showInFinder");
inline const QString copyPath = QStringLiteral("copyPath");
inline const QString copyName = QStringLiteral("copyName");
inline const QString copyURL = QStringLiteral("copyURL");
inline const QString openInTerminal = QStringLiteral("openInTerminal");
inline const QString addToSidebar = QStringLiteral("addToSidebar");
inline const QString shareSelection = QStringLiteral("shareSelection");
inline const QString copyChecksum = QStringLiteral("copyChecksum");
inline const QString ejectVolume = QStringLiteral("ejectVolume");
inline const QString getInfo = QStringLiteral("getInfo");
// Sent by Get Info to the inspector of the pane's window.
inline const QString showInspector = QStringLiteral("showInspector");
inline const QString openWithApplication = QStringLiteral("openWithApplication");
inline const QString openWithOtherApplication = QStringLiteral("openWithOtherApplication");

// Transfers between the panes
inline const QString copyToOtherPane = QStringLiteral("copyToOtherPane");
inline const QString moveToOtherPane = QStringLiteral("moveToOtherPane");

// Server files
inline const QString copyWebURL = QStringLiteral("copyWebURL");
inline const QString openInBrowser = QStringLiteral("openInBrowser");
inline const QString copyDownloadLink = QStringLiteral("copyDownloadLink");
inline const QString upload = QStringLiteral("upload");
inline const QString requestFiles = QStringLiteral("requestFiles");
inline const QString downloadSelection = QStringLiteral("downloadSelection");

// Cloud files
inline const QString downloadCloudItems = QStringLiteral("downloadCloudItems");
inline const QString removeCloudDownloads = QStringLiteral("removeCloudDownloads");

} // namespace PaneCommands

} // namespace Pallesk
