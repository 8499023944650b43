// The archive provider's side of bench/archive-read.sh. Prints the seconds of one operation:
//   archive_read_bench index ARCHIVE                 the index of every member header
//   archive_read_bench read ARCHIVE MEMBER           one member's bytes read to nowhere
//   archive_read_bench export ARCHIVE ITEM DEST      an item written out (the index read first, untimed, as a
//                                                    pane has it when the copy starts)
//   archive_read_bench stream ARCHIVE FOLDER         every file of a folder read through its own stream, as a
//                                                    copy to a server does
#include "ArchiveFileSystemProvider.h"
#include "ArchiveReader.h"
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace Pallesk;

namespace {

qint64 drain(FileSystemProvider& provider, const QString& path)
{
    qint64 bytes = 0;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next())
        bytes += chunk->size();
    return bytes;
}

qint64 streamFolder(ArchiveFileSystemProvider& provider, const QString& folder)
{
    qint64 bytes = 0;
    for (const auto& item : provider.contentsOfFolder(folder))
        bytes += item.isDirectory ? streamFolder(provider, item.path) : drain(provider, item.path);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // The memory policy of the application (large chunks come from the heap, not one mapping each).
    ProcessMemory::keepLargeBlocksMapped();
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: archive_read_bench index|read|export|stream ARCHIVE [ITEM] [DEST]\n");
        return 2;
    }
    const QString& command = arguments[0];
    ArchiveFileSystemProvider provider(arguments[1], std::nullopt);
    std::function<void()> operation;
    if (command == u"headers") {
        operation = [&] {
            auto reader = ArchiveReader::open(arguments[1], std::nullopt);
            while (reader->nextEntry()) {
            }
        };
    } else if (command == u"index") {
        operation = [&] { (void)provider.index(); };
    } else if (command == u"read" && arguments.size() == 3) {
        operation = [&] { (void)drain(provider, arguments[2]); };
    } else if (command == u"export" && arguments.size() == 4) {
        (void)provider.index();
        operation = [&] { provider.exportItem(arguments[2], arguments[3], {}); };
    } else if (command == u"stream" && arguments.size() == 3) {
        (void)provider.index();
        operation = [&] { (void)streamFolder(provider, arguments[2]); };
    } else {
        std::fprintf(stderr, "unknown command\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        operation();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("%.4f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
