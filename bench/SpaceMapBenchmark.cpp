// The space map, timed in process (run by bench/space-map.sh):
//   space_map_bench measure FOLDER   from show() to the complete measurement applied, in this fresh process
//                                    (the scanner's cache empty): prints "first=S complete=S" in seconds
//   space_map_bench paint            lays out and paints 501 blocks at 520 × 700 offscreen: prints the median
//                                    of 31 runs in seconds

#include "LocalFileSystemProvider.h"
#include "SpaceMapBlocksView.h"
#include "SpaceMapViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Pallesk;

namespace {

// Returns 0 only after a complete measurement was applied, and 1 when the event loop ended without
// one. The scan runs under the event loop, so the two times are filled in by the handler below
// while exec() blocks.
int measure(const QString& folder)
{
    SpaceMapViewController map;
    map.resize(300, 700);
    // Negative means "not seen yet", which no elapsed time can be. If the first measurement
    // applied is already complete, both times come from the same reading and are equal.
    double first = -1;
    double complete = -1;
    QElapsedTimer timer;
    QObject::connect(&map, &SpaceMapViewController::measurementApplied, &map, [&](const FolderSizes& sizes) {
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (first < 0)
            first = seconds;
        if (sizes.isComplete) {
            complete = seconds;
            QCoreApplication::quit();
        }
    });
    // Started after the controller is built and sized, so neither counts in the result.
    timer.start();
    map.show(folder, std::make_shared<LocalFileSystemProvider>(QStringLiteral("local")), {});
    QApplication::exec();
    std::printf("first=%.4f complete=%.4f\n", first, complete);
    return complete < 0 ? 1 : 0;
}

// The entries are built once, with falling numbers from 1,000,000 down to 999,500, so no two are
// equal.
int paint()
{
    QList<FolderSizes::Entry> entries;
    for (int i = 0; i < 501; ++i) {
        const QString name = QStringLiteral("entry %1.bin").arg(i);
        entries.append({QStringLiteral("/bench/") + name, name, i % 3 == 0, 1'000'000 - i, std::nullopt});
    }
    SpaceMapBlocksView view;
    view.resize(520, 700);
    QImage image(520, 700, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    // Entries are set again in each run, so that the time covers the layout as well as the
    // painting.
    for (int run = 0; run < 31; ++run) {
        QElapsedTimer timer;
        timer.start();
        view.setEntries(QStringLiteral("/bench"), entries, true);
        image.fill(Qt::white);
        view.render(&image);
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    // A view that laid out fewer blocks would have had less to paint, so no time is printed then.
    if (view.blocks().size() != 501) {
        std::fprintf(stderr, "expected 501 blocks, got %d\n", int(view.blocks().size()));
        return 1;
    }
    // With 31 sorted times the index is 31 / 2 = 15, which leaves 15 runs on either side.
    std::sort(times.begin(), times.end());
    std::printf("%.5f\n", times[times.size() / 2]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("measure"))
        return measure(arguments[2]);
    if (arguments.size() == 2 && arguments[1] == QLatin1String("paint"))
        return paint();
    std::fprintf(stderr, "usage: space_map_bench measure FOLDER | paint\n");
    return 2;
}
