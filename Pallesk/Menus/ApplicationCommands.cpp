/*
 * Answers four of the application's commands by id and keeps no state: the list of main windows is
 * gathered afresh whenever it is needed. Callers should ask respondsTo() first, since perform()
 * silently ignores an id it doesn't know and validate() enables it. An id added to perform()
 * therefore has to be added to respondsTo() as well.
 */
#include "ApplicationCommands.h"

#include "AppVersion.h"
#include "CommandLineToolInstaller.h"
#include "MainThread.h"
#include "Sheets.h"

#include <QApplication>
#include <QMainWindow>

#include <algorithm>

namespace Pallesk::ApplicationCommands {

namespace {

QList<QMainWindow*> mainWindows()
{
    QList<QMainWindow*> windows;
    for (auto* widget : QApplication::topLevelWidgets()) {
        // Qt counts a minimised window as visible, so minimised windows stay in the list, as
        // unhideAllApplications needs, while hidden ones drop out.
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible())
            windows.append(window);
    }
    return windows;
}

void showAbout()
{
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Pallesk");
    alert.informativeText = QStringLiteral("Version %1").arg(applicationVersion());
    alert.style = Sheets::Alert::Style::informational;
    Sheets::showAlert(nullptr, alert);
}

} // namespace

bool respondsTo(const QString& id)
{
    return id == orderFrontStandardAboutPanel || id == unhideAllApplications || id == arrangeInFront ||
           id == installCommandLineTool;
}

void perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (command.id == orderFrontStandardAboutPanel) {
        showAbout();
    } else if (command.id == installCommandLineTool) {
        CommandLineToolInstaller::shared().install();
    } else if (command.id == unhideAllApplications) {
        for (auto* window : mainWindows()) {
            if (window->isMinimized())
                window->showNormal();
        }
    } else if (command.id == arrangeInFront) {
        // raise() only restacks; no window is asked to take the keyboard focus.
        for (auto* window : mainWindows())
            window->raise();
    }
}

bool validate(CommandItem& item)
{
    if (item.id == installCommandLineTool)
        return CommandLineToolInstaller::shared().canInstall();
    // Show All has something to do only while a main window is minimised.
    const auto windows = mainWindows();
    if (item.id == unhideAllApplications)
        return std::any_of(windows.begin(), windows.end(),
                           [](QMainWindow* window) { return window->isMinimized(); });
    // Bringing windows forward needs one that is not already the front window.
    if (item.id == arrangeInFront)
        return windows.size() > 1 || (windows.size() == 1 && !windows.first()->isActiveWindow());
    // What remains is the About command, which is available at any time.
    return true;
}

} // namespace Pallesk::ApplicationCommands
