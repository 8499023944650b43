// Sorts 100,000 names with FileSortOrder by name, the way a pane sorts a listing, and reports the time
// through Google Benchmark. sort-names.sh compares it with `sort -V` on the same names.
//
//   sort_names [--names=FILE] [benchmark options]   sort the names of FILE (one per line) instead
//   sort_names --write-names=FILE                   write the generated names to FILE and exit

#include "FileSortOrder.h"

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <optional>

namespace {

QString namesFile;

// The generator shared with sort-names.sh: 100,000 names with mixed case and digit runs.
QList<QString> generatedNames()
{
    QList<QString> names;
    names.reserve(100'000);
    const char* words[] = {"photo", "Report", "invoice", "IMG_", "track", "Backup", "notes", "Draft"};
    for (int i = 0; i < 100'000; ++i) {
        const auto word = QString::fromLatin1(words[i % 8]);
        names.append(QStringLiteral("%1 %2 v%3.txt").arg(word).arg((i * 7919) % 100'000).arg(i % 13));
    }
    return names;
}

QList<QString> loadNames()
{
    if (namesFile.isEmpty())
        return generatedNames();
    QFile file(namesFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << namesFile.toStdString() << "\n";
        std::exit(2);
    }
    QList<QString> names;
    for (const auto& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            names.append(QString::fromUtf8(line));
    }
    return names;
}

QList<Pallesk::FileItem> itemsFor(const QList<QString>& names)
{
    QList<Pallesk::FileItem> items;
    items.reserve(names.size());
    for (const auto& name : names) {
        items.append(Pallesk::FileItem(QStringLiteral("/bench/") + name, name, false, false, false, false, 0,
                                       std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt));
    }
    return items;
}

void sortByName(benchmark::State& state)
{
    const auto items = itemsFor(loadNames());
    const Pallesk::FileSortOrder order;
    for (auto _ : state) {
        auto sorted = order.sort(items);
        benchmark::DoNotOptimize(sorted);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
    state.counters["names"] = static_cast<double>(items.size());
}

// A listing handed over to the sort, as a pane's new listing is: put in order in place.
void sortByNameInPlace(benchmark::State& state)
{
    const auto items = itemsFor(loadNames());
    const Pallesk::FileSortOrder order;
    for (auto _ : state) {
        state.PauseTiming();
        auto own = items;
        own.detach();
        state.ResumeTiming();
        auto sorted = order.sort(std::move(own));
        benchmark::DoNotOptimize(sorted);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}

BENCHMARK(sortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(sortByNameInPlace)->Unit(benchmark::kMillisecond);

} // namespace

// Removes the option from the arguments and answers its value.
std::optional<QString> takeOption(int& argc, char** argv, const char* prefix)
{
    const auto length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) != 0)
            continue;
        const auto value = QString::fromLocal8Bit(argv[i] + length);
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return std::nullopt;
}

int writeNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return 2;
    }
    for (const auto& name : generatedNames())
        file.write(name.toUtf8() + '\n');
    return 0;
}

int main(int argc, char** argv)
{
    if (const auto output = takeOption(argc, argv, "--write-names="))
        return writeNames(*output);
    namesFile = takeOption(argc, argv, "--names=").value_or(QString());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
