#include "ApplicationCommands.h"

#include "AppVersion.h"
#include "CommandLineToolInstaller.h"
#include "MainThread.h"
#include "Sheets.h"

#include <QApplication>
#include <QMainWindow>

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
        return !CommandLineToolInstaller::shared().isInstalling();
    return true;
}

} // namespace Pallesk::ApplicationCommands
