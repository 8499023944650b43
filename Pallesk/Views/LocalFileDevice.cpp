#include "LocalFileDevice.h"

#include "LocalPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::LocalFileDevice {

std::unique_ptr<QFile> openForReading(const QString& path)
{
    // Opening without O_NONBLOCK waits for a writer when the name is (or has just become) a named pipe, and
    // opening a device can act on it; only the opened descriptor's type tells what was opened.
    const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace Pallesk::LocalFileDevice
