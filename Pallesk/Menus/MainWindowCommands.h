#pragma once

#include "Responder.h"

#include <QPointer>

class QMainWindow;

namespace Pallesk {

class BrowserSplitViewController;
class MainToolbarController;

// The main window's link in the command chain: minimising, zooming, full screen, closing, customising the
// toolbar and showing the transfers popover. Every other command goes on to the window's browser view, which
// hands it to the active pane, its tab set or the dual pane, so that the toolbar's commands reach them while
// the focus is in the toolbar. Main thread only.
class MainWindowCommands : public Responder {
public:
    MainWindowCommands(QMainWindow* window, MainToolbarController* toolbar, BrowserSplitViewController* browser);

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

    [[nodiscard]] static bool isWindowCommand(const QString& id);

private:
    QPointer<QMainWindow> m_window;
    QPointer<MainToolbarController> m_toolbar;
    QPointer<BrowserSplitViewController> m_browser;
};

} // namespace Pallesk
