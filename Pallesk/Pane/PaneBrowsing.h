#pragma once

#include "Command.h"

#include <QString>

#include <optional>

namespace Pallesk {

class PaneController;

// The browsing actions that the pane's browsing commands perform (PaneBrowsingCommands holds their rules):
// back and forward through the history, the enclosing folder, leaving a file of this computer that a module
// shows as a folder, a location of the Go menu, a new tab for the selected folder, Arrange By, and revealing
// a path. Main thread only.
class PaneBrowsing {
public:
    explicit PaneBrowsing(PaneController& pane);

    // Closes an open search, else stops a running load, else goes one step back in the history (at the
    // history's start, out of a file shown as a folder).
    void goBack();
    void goForward();
    // The folder above the shown one, or while a folder of the shown provider loads, above that one (the
    // path control shows it).
    [[nodiscard]] std::optional<QString> enclosingFolderPath() const;
    void openEnclosingFolder();
    // The pane shows a file of this computer as a folder (a module browses it): Back and Enclosing Folder
    // leave it for the folder that holds the file, with the file selected.
    [[nodiscard]] bool showsFileAsFolder() const;
    void leaveFileShownAsFolder();
    // Shows the local folder a Go menu item carries (its represented object) and focuses the file view.
    void goToLocation(const Command& command);
    // Asks for a new tab showing the one selected folder.
    void openInNewTab();
    // Sorts by the field a menu item carries (its represented object, a raw field name).
    void arrangeBy(const Command& command);
    // Shows an absolute path: selected at once when it lies in the shown folder, else its folder is
    // visited and the path selected once listed.
    void revealPath(const QString& path);

private:
    PaneController& m_pane;
};

} // namespace Pallesk
