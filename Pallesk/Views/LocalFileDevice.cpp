#include "LocalFileDevice.h"

#include "LocalPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::LocalFileDevice {

std::unique_ptr<QFile> openForReading(const QString& path)
{
    const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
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
