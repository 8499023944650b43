// Lists a folder in a pane shown in a window (offscreen) and reports how long it took from the navigation to
// the pane's model holding every row, and the process's peak resident size. Run by bench/pane-listing.sh.
//   pane_listing FOLDER [RUNS]

#include "FileListModel.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneController.h"
#include "PaneTerminalSplitView.h"
#include "PaneViewController.h"
#include "ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>

using namespace Pallesk;

namespace {

// The entries of the folder, counted by reading its names alone: the pane's peak memory is then the pane's
// own, with no listing of the benchmark held before it.
int countEntries(const char* folder)
{
    DIR* directory = ::opendir(folder);
    if (!directory)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    ::closedir(directory);
    return count;
}

// Navigates and runs the event loop until the pane holds the listing; answers the milliseconds it took.
double timeListing(PaneViewController& pane, const QString& folder, const NavigationIntent& intent,
                   int expectedRows)
{
    QElapsedTimer timer;
    timer.start();
    pane.navigate(folder, intent);
    while (pane.controller().isLoading() || pane.controller().model().rowCount() < expectedRows)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // As the application does at launch.
    ProcessMemory::keepLargeBlocksMapped();
    if (argc < 2) {
        std::fprintf(stderr, "usage: pane_listing FOLDER [RUNS]\n");
        return 2;
    }
    const QString folder = LocalPath::fromBytes(QByteArray(argv[1]));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int expected = countEntries(argv[1]);

    QWidget window;
    window.resize(1000, 700);
    auto* layout = new QVBoxLayout(&window);
    const QString start = QStringLiteral("/");
    PaneViewController pane(LocalFileSystemProvider::create(), start, FileViewMode::list);
    layout->addWidget(pane.tabContentView());
    window.show();
    while (pane.controller().isLoading() || !pane.controller().hasStarted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    double best = -1;
    for (int run = 0; run < runs; ++run) {
        // Each run arrives in the folder from elsewhere, as a user's navigation does.
        if (run > 0)
            timeListing(pane, start, NavigationIntent::visit(), 0);
        const double elapsed = timeListing(pane, folder, NavigationIntent::visit(), expected);
        if (best < 0 || elapsed < best)
            best = elapsed;
    }
    pane.tearDown();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\nbest_ms %.1f\npeak_rss_mib %.1f\n", pane.controller().model().rowCount(), best,
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
