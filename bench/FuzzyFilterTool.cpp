// Scores every line of a file against a query with the palettes' fuzzy matcher and prints the lines that
// match, best first (equal scores in file order), as `fzf --filter QUERY` does; fuzzy.sh times both.
//
//   fuzzy_filter --write-paths=FILE   writes 1,000,000 generated paths to FILE and exits
//   fuzzy_filter QUERY FILE           prints the matching lines of FILE, best first

#include "FuzzyMatch.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Builds the whole file in memory and writes it in one go. The seed is fixed, so each run produces
// the same bytes and timings on different days compare like with like. A line looks like
// /home/ana/src/invoice_42/report.txt.
int writePaths(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly)) {
        std::cerr << "cannot write " << path << "\n";
        return 2;
    }
    const char* top[] = {"home/ana", "srv/data", "opt/tools", "var/lib", "home/ben/Projects", "mnt/Archive"};
    const char* middle[] = {"src",          "Documents", "build", "Photos/2023",
                            "node_modules", "Reports",   "music", "cache"};
    const char* words[] = {"invoice", "DownloadManager", "report",  "camelCase", "notes",     "backup",
                           "draft",   "index",           "summary", "config",    "Thumbnail", "archive"};
    const char* extensions[] = {".txt", ".cpp", ".jpg", ".pdf", ".json", ".md", ".h", ".png"};
    QByteArray out;
    // Lines average about 45 bytes, so a million of them fit here without the buffer growing.
    out.reserve(64 * 1024 * 1024);
    unsigned state = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. The shift drops
    // the lowest bits, which repeat after very few steps: without it, a pick modulo 8 would cycle
    // every eight calls.
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int line = 0; line < 1'000'000; ++line) {
        out += '/';
        // The moduli here and below must equal the lengths of their arrays (6, 8, 12, 12, 8).
        out += top[next() % 6];
        out += '/';
        out += middle[next() % 8];
        out += '/';
        out += words[next() % 12];
        out += '_';
        out += QByteArray::number(next() % 10000);
        out += '/';
        out += words[next() % 12];
        out += extensions[next() % 8];
        out += '\n';
    }
    file.write(out);
    return 0;
}

int filter(const QString& query, const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << path << "\n";
        return 2;
    }
    const QByteArray contents = file.readAll();
    // Offset and length of each line within contents, so no line is copied until it is scored or
    // printed.
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    lines.reserve(1'000'000);
    for (qsizetype start = 0; start < contents.size();) {
        qsizetype end = contents.indexOf('\n', start);
        // A last line without a newline still counts: "a\nb" gives (0, 1) and (2, 1).
        if (end < 0)
            end = contents.size();
        lines.emplace_back(start, end - start);
        start = end + 1;
    }
    // One slot per line, empty unless it matched. Workers write disjoint slots, so no lock is
    // needed.
    std::vector<std::optional<qint64>> scores(lines.size());
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    // Rounded up so that no line is left over: 10 lines on 4 workers make chunks of 3, 3, 3 and 1.
    // With 5 lines the chunk is 2, and the fourth worker starts at 6, past the end, and does
    // nothing.
    const size_t chunk = (lines.size() + workers - 1) / workers;
    for (unsigned worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&, worker] {
            const size_t first = worker * chunk;
            const size_t last = std::min(lines.size(), first + chunk);
            for (size_t index = first; index < last; ++index) {
                const QString candidate =
                    QString::fromUtf8(contents.constData() + lines[index].first, lines[index].second);
                if (const auto match = Pallesk::FuzzyMatch::match(query, candidate))
                    scores[index] = match->score;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::vector<std::pair<qint64, size_t>> matches;
    // Collected in file order, which the stable sort then keeps among equal scores.
    for (size_t index = 0; index < scores.size(); ++index) {
        if (scores[index])
            matches.emplace_back(*scores[index], index);
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QByteArray out;
    out.reserve(qsizetype(matches.size()) * 48);
    for (const auto& [score, index] : matches) {
        out.append(contents.constData() + lines[index].first, lines[index].second);
        out += '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // 14 is the length of the option's text; what follows it is the path.
    if (argc == 2 && std::strncmp(argv[1], "--write-paths=", 14) == 0)
        return writePaths(argv[1] + 14);
    if (argc != 3) {
        std::cerr << "usage: fuzzy_filter --write-paths=FILE | fuzzy_filter QUERY FILE\n";
        return 2;
    }
    return filter(QString::fromLocal8Bit(argv[1]), argv[2]);
}
