// The local provider's side of bench/local-provider.sh: one operation per run, so that the script can time
// it and measure its peak memory against the system tool that does the same work.
//
//   pallesk-local-bench copy SOURCE DESTINATION
//   pallesk-local-bench checksum FILE             (MD5, SHA-1 and SHA-256 in one pass)
//   pallesk-local-bench scan FOLDER               (folder sizes, until the complete report)
//   pallesk-local-bench list FOLDER               (one listing with details)
//   pallesk-local-bench make-tree FOLDER FOLDERS SUBFOLDERS FILES BYTES [ATTRIBUTE]

#include "ExtendedAttributes.h"
#include "FileChecksums.h"
#include "FolderSizeScanner.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Pallesk;

namespace {

int usage()
{
    std::fputs("usage: pallesk-local-bench copy|checksum|scan|list|make-tree ARGUMENTS\n", stderr);
    return 2;
}

QString argument(char** argv, int index)
{
    return LocalPath::fromBytes(QByteArray(argv[index]));
}

int copy(const QString& source, const QString& destination)
{
    LocalFileSystemProvider provider;
    qint64 files = 0;
    provider.copyItem(source, destination,
                      [&](const CopyProgress& progress) { files = progress.copiedFiles; });
    std::printf("%lld files\n", static_cast<long long>(files));
    return 0;
}

int checksum(const QString& path)
{
    LocalFileSystemProvider provider;
    const auto sums = FileChecksum::checksums(FileChecksum::allCases(), path, provider);
    for (const auto algorithm : FileChecksum::allCases())
        std::printf("%s  %s\n", qPrintable(sums.value(algorithm)),
                    qPrintable(FileChecksum::title(algorithm)));
    return 0;
}

int scan(const QString& path)
{
    FolderSizeScanner scanner(1800);
    auto stream = scanner.measure(path);
    qint64 total = 0;
    while (auto report = stream->next()) {
        if (report->isComplete)
            total = report->totalSizeInBytes();
    }
    std::printf("%lld bytes\n", static_cast<long long>(total));
    return 0;
}

int list(const QString& path)
{
    LocalFileSystemProvider provider;
    const auto items = provider.contentsOfFolder(path);
    std::printf("%lld entries\n", static_cast<long long>(items.size()));
    return 0;
}

// FOLDERS folders of SUBFOLDERS subfolders of FILES files of BYTES bytes each, with one user attribute per
// file when ATTRIBUTE is given.
int makeTree(char** argv, int argc)
{
    const auto root = QByteArray(argv[2]);
    const int folders = std::atoi(argv[3]);
    const int subfolders = std::atoi(argv[4]);
    const int files = std::atoi(argv[5]);
    const QByteArray contents(std::atoi(argv[6]), 'p');
    const QByteArray attribute = argc > 7 ? QByteArray(argv[7]) : QByteArray();
    ::mkdir(root.constData(), 0755);
    for (int f = 0; f < folders; ++f) {
        const auto folder = root + "/folder" + QByteArray::number(f);
        ::mkdir(folder.constData(), 0755);
        for (int s = 0; s < std::max(subfolders, 1); ++s) {
            const auto subfolder = subfolders > 0 ? folder + "/sub" + QByteArray::number(s) : folder;
            ::mkdir(subfolder.constData(), 0755);
            for (int i = 0; i < files; ++i) {
                const auto file = subfolder + "/file" + QByteArray::number(i) + ".txt";
                const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0)
                    return 1;
                if (!contents.isEmpty() &&
                    ::write(fd, contents.constData(), contents.size()) != contents.size())
                    return 1;
                ::close(fd);
                if (!attribute.isEmpty())
                    ExtendedAttributes::set(LocalPath::fromBytes(file), QString::fromUtf8(attribute),
                                            "benchmark value");
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const QByteArray command(argv[1]);
    try {
        if (command == "copy" && argc == 4)
            return copy(argument(argv, 2), argument(argv, 3));
        if (command == "checksum")
            return checksum(argument(argv, 2));
        if (command == "scan")
            return scan(argument(argv, 2));
        if (command == "list")
            return list(argument(argv, 2));
        if (command == "make-tree" && argc >= 7)
            return makeTree(argv, argc);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return usage();
}
