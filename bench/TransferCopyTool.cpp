// Copies items with the transfer engine between two local providers of different identity, so that every
// byte takes the road of an upload or a download: the source's 1 MiB read chunks into the destination's
// writer, under the pause gate and the progress throttle (no speed limit).
//   transfer_copy SOURCE... DESTINATION_FOLDER   (absolute paths)
#include "BenchmarkSupport.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

using namespace Pallesk;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: transfer_copy SOURCE... DESTINATION_FOLDER\n");
        return 2;
    }
    QStringList sources;
    for (int i = 1; i < argc - 1; ++i)
        sources.append(LocalPath::fromBytes(QByteArray(argv[i])));
    const auto destination = LocalPath::fromBytes(QByteArray(argv[argc - 1]));

    TransferRequest request{TransferKind::copy, sources,
                            std::make_shared<LocalFileSystemProvider>(QStringLiteral("local")), destination,
                            std::make_shared<LocalFileSystemProvider>(QStringLiteral("local-2"))};
    try {
        // Transfers run on a thread of their own, as queue jobs do.
        Benchmarks::runTransfer(request, ConflictResolution::stop);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_copy: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
