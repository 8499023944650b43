/*
 * Runs both menu calls through controller(), so even asking whether the command is enabled creates
 * and starts the checker.
 */
#include "AppUpdater.h"

#include "AppVersion.h"

#include <QCoreApplication>

namespace Pallesk {

AppUpdater& AppUpdater::shared()
{
    static auto* updater = new AppUpdater(qApp);
    return *updater;
}

AppUpdater::AppUpdater(QObject* parent) : QObject(parent) {}

UpdateChecker& AppUpdater::controller()
{
    if (!m_controller) {
        // Stored before it is started, so a nested controller() call during the start finds this
        // checker.
        m_controller =
            std::make_unique<UpdateChecker>(this, UpdateChecker::standardPresenter(), applicationVersion());
        m_controller->startUpdater();
    }
    return *m_controller;
}

void AppUpdater::checkForUpdates()
{
    controller().checkForUpdates();
}

bool AppUpdater::canCheckForUpdates()
{
    return controller().canCheckForUpdates();
}

} // namespace Pallesk
