#include "AppDelegate.h"
#include "CommandLine.h"
#include "LegacyDefaults.h"
#include "PaneTerminalController.h"
#include "PresentFeatures.h"
#include "PresentModules.h"
#include "ProcessMemory.h"
#include "SavedServerKinds.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Pallesk;

namespace {

QList<QByteArray> openArguments(int argc, char** argv)
{
    QList<QByteArray> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QByteArray(argv[index]));
    return arguments;
}

// Whether every thread pool of the application ran dry before the deadline. A worker stuck in the kernel
// (a hung network mount, a device that does not answer) never does.
bool workersEnded(const QApplication& application, QDeadlineTimer deadline)
{
    const auto pools = application.findChildren<QThreadPool*>();
    return std::all_of(pools.begin(), pools.end(), [&deadline](QThreadPool* pool) {
        return pool->waitForDone(int(deadline.remainingTime()));
    });
}

} // namespace

int main(int argc, char** argv)
{
    // As a helper program of a server kind (ssh's password prompt) the process only does that job.
    if (const auto status = SavedServerKinds::runHelperProgram(argc, argv))
        return *status;

    const QStringList urls = CommandLine::openUrls(openArguments(argc, argv), QDir::currentPath());
    SingleInstance instance;
    if (!instance.acquire()) {
        if (instance.handOver(urls))
            return 0;
        std::fprintf(stderr, "pallesk: %s\n", qPrintable(instance.error()));
        return 1;
    }
    if (!instance.folderUsable())
        std::fprintf(stderr, "pallesk: %s Running without handing later launches over.\n",
                     qPrintable(instance.error()));

    // The arguments are ours; Qt sees only the program's name.
    static int applicationArgumentCount = 1;
    QApplication application(applicationArgumentCount, argv);
    ProcessMemory::keepLargeBlocksMapped();
    QApplication::setApplicationName(QStringLiteral("Pallesk"));
    QApplication::setOrganizationDomain(QStringLiteral("wexfold.com"));
    QApplication::setDesktopFileName(QStringLiteral("pallesk"));
    QApplication::setQuitOnLastWindowClosed(false);

    migrateLegacyDefaults();
    PaneTerminalController::installHooks();
    registerPresentModules();
    registerPresentFeatures();
    SavedServerKinds::registerCommands();

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::urlsReceived, &delegate,
                     [&delegate](const QStringList& received) {
                         if (received.isEmpty())
                             delegate.handleReopen();
                         else
                             delegate.handleOpenURLs(received);
                     });
    instance.listen();
    const TerminationSignals terminationSignals([] { QApplication::quit(); });

    delegate.handleOpenURLs(urls);
    QTimer::singleShot(0, &delegate, &AppDelegate::finishLaunching);
    const int status = QApplication::exec();
    // The end is bounded, also while copies run: the transfers get a second to end as cancelled (and to be
    // recorded), and the pools, whose destructors would wait for every worker, run dry by half a second
    // later or the process ends without waiting for what is stuck.
    const QDeadlineTimer workersDeadline(1500);
    delegate.applicationWillTerminate(QDeadlineTimer(1000));
    if (!workersEnded(application, workersDeadline)) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
