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

const QString aboutPanel = QStringLiteral("orderFrontStandardAboutPanel");
const QString showAll = QStringLiteral("unhideAllApplications");
const QString bringAllToFront = QStringLiteral("arrangeInFront");
const QString installCommandLineTool = QStringLiteral("installCommandLineTool");

QList<QMainWindow*> mainWindows()
{
    QList<QMainWindow*> windows;
    for (auto* widget : QApplication::topLevelWidgets()) {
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
    return id == aboutPanel || id == showAll || id == bringAllToFront || id == installCommandLineTool;
}

void perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (command.id == aboutPanel) {
        showAbout();
    } else if (command.id == installCommandLineTool) {
        CommandLineToolInstaller::shared().install();
    } else if (command.id == showAll) {
        for (auto* window : mainWindows()) {
            if (window->isMinimized())
                window->showNormal();
        }
    } else if (command.id == bringAllToFront) {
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
    if (item.id == showAll)
        return std::any_of(windows.begin(), windows.end(),
                           [](QMainWindow* window) { return window->isMinimized(); });
    // Bringing windows forward needs one that is not already the front window.
    if (item.id == bringAllToFront)
        return windows.size() > 1 || (windows.size() == 1 && !windows.first()->isActiveWindow());
    return true;
}

} // namespace Pallesk::ApplicationCommands
