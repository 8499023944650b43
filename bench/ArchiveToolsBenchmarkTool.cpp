// The archive creation and extraction side of bench/archive-tools.sh. Prints the seconds of one operation
// and, on standard error, how many progress reports it made:
//   archive_tools_bench extract ARCHIVE DEST [PASSWORD]   one extraction into DEST
//   archive_tools_bench create FORMAT FOLDER NAME...      one archive (FORMAT a raw value: zip, tarZstd, ...)
#include "ArchiveCompressor.h"
#include "ArchiveExtractor.h"
#include "CompressionFormat.h"
#include "Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace Pallesk;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 3) {
        std::fprintf(
            stderr,
            "usage: archive_tools_bench extract ARCHIVE DEST [PASSWORD] | create FORMAT FOLDER NAME...\n");
        return 2;
    }
    QElapsedTimer timer;
    int reports = 0;
    try {
        if (arguments[0] == QLatin1String("extract")) {
            const auto password = arguments.size() > 3 ? std::optional<QString>(arguments[3]) : std::nullopt;
            timer.start();
            (void)ArchiveExtractor::extract(arguments[1], arguments[2], password, [&](double) { ++reports; });
        } else {
            const auto format = CompressionFormats::fromRawValue(arguments[1]);
            if (!format || arguments.size() < 4)
                return 2;
            const QStringList names = arguments.mid(3);
            timer.start();
            (void)ArchiveCompressor::createArchive(
                names, arguments[2], ArchiveCompressor::archiveName(names, arguments[2], *format), *format);
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    std::printf("%.4f\n", double(timer.nsecsElapsed()) / 1e9);
    std::fprintf(stderr, "progress reports: %d\n", reports);
    return 0;
}
