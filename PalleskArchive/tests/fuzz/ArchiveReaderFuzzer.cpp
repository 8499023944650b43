// Fuzz target over the archive reader, the index and member reads: any bytes, as a file of any format that
// libarchive recognises, must end in a listing or an archive error, never a crash, a hang or an allocation
// sized by the input. The seed corpus (corpus/) replays as a plain test on every run.
#include "ArchiveFileSystemProvider.h"
#include "Error.h"

#include <QString>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace Pallesk;

// Reads every file member, at most a few MiB in all, through the provider.
void readMembers(ArchiveFileSystemProvider& provider, const QString& folder, qint64& budget)
{
    for (const auto& item : provider.contentsOfFolder(folder)) {
        if (budget <= 0)
            return;
        if (item.isDirectory) {
            readMembers(provider, item.path, budget);
            continue;
        }
        try {
            auto stream = provider.readContents(item.path);
            while (budget > 0) {
                const auto chunk = stream->next();
                if (!chunk)
                    break;
                budget -= chunk->size() + 1;
            }
        } catch (const Error&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ::memfd_create("archive-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    for (size_t written = 0; written < size;) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    {
        ArchiveFileSystemProvider provider(QStringLiteral("/proc/self/fd/") + QString::number(fd),
                                           std::nullopt);
        try {
            qint64 budget = 8 * 1024 * 1024;
            (void)provider.hasEncryptedEntries();
            readMembers(provider, QStringLiteral("/"), budget);
        } catch (const Error&) {
        }
    }
    ::close(fd);
    return 0;
}
