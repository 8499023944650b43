#pragma once

#include "Responder.h"

#include <QObject>
#include <QPointer>

class QMainWindow;
class QToolBar;

namespace Pallesk {

class BrowserSplitViewController;
class MainToolbarController;

// The main window's link in the command chain: minimising, zooming, full screen, closing, customising the
// toolbar and showing the transfers popover. Every other command goes on to the window's browser view, which
// hands it to the active pane, its tab set or the dual pane, so that the toolbar's commands reach them while
// the focus is in the toolbar. Main thread only.
class MainWindowCommands : public QObject, public Responder {
    Q_OBJECT
public:
    // Joins the command chain as the window's link; lives as long as the window.
    MainWindowCommands(QMainWindow* window, MainToolbarController* toolbar,
                       BrowserSplitViewController* browser);

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

    [[nodiscard]] static bool isWindowCommand(const QString& id);

private:
    QPointer<QMainWindow> m_window;
    QPointer<MainToolbarController> m_toolbar;
    QPointer<BrowserSplitViewController> m_browser;
};

// Gives a main window its menu bar, fills its toolbar through a new toolbar controller and joins its
// commands to the chain. Answers the toolbar controller, owned by the window.
MainToolbarController* installMenuBarAndToolbar(QMainWindow* window, QToolBar* toolBar,
                                                BrowserSplitViewController* browser);

// Makes every main window opened from now on get its menu bar and toolbar from installMenuBarAndToolbar.
void installWindowMenus();

} // namespace Pallesk
