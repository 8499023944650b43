// The palettes' guards, run by fuzzy.sh: a keystroke in the quick-open palette over 2,000 titles (every
// title rescored and the rows rebuilt; target under 4 ms) and a quick-select pattern over 100,000 items
// (target under 30 ms).

#include "QuickOpenPaletteView.h"
#include "QuickSelectPattern.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace Pallesk;

void rescoreTitles(benchmark::State& state)
{
    QWidget host;
    host.resize(900, 600);
    QuickOpenPaletteView::Inputs inputs;
    const char* words[] = {"Documents",         "Show Hidden Files", "New Folder",    "Downloads",
                           "Connect to Server", "Project Notes",     "Move to Trash", "Copy Path"};
    for (int index = 0; index < 2000; ++index) {
        QuickOpenItem item;
        item.title = QStringLiteral("%1 %2").arg(QString::fromLatin1(words[index % 8])).arg(index);
        inputs.items.append(item);
    }
    auto* palette = new QuickOpenPaletteView(std::move(inputs));
    palette->place(&host, &host, 6);
    bool flip = false;
    for (auto _ : state) {
        palette->setText(flip ? QStringLiteral("doc") : QStringLiteral("do"));
        flip = !flip;
    }
}
BENCHMARK(rescoreTitles)->Name("rescore_2000_titles")->Unit(benchmark::kMillisecond);

void quickSelectItems(benchmark::State& state)
{
    QList<FileItem> items;
    const char* extensions[] = {".jpg", ".txt", ".png", ".pdf", ".mov"};
    for (int index = 0; index < 100'000; ++index) {
        FileItem item;
        item.name = QStringLiteral("file %1%2").arg(index).arg(QString::fromLatin1(extensions[index % 5]));
        item.path = QStringLiteral("/bench/") + item.name;
        item.sizeInBytes = qint64(index) * 1000;
        items.append(item);
    }
    const QuickSelectPattern pattern(QStringLiteral("*.jpg, kind:image size:>10MB"));
    // As the pane does: the current date and time zone taken once per keystroke.
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        int matches = 0;
        for (const auto& item : items)
            matches += pattern.matches(item, now, zone) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(quickSelectItems)->Name("quickSelect_100000_items")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
