#include "LocalReadStream.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LocalPath.h"
#include "MakeProviderError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

PullStreamPtr<QByteArray> LocalReadStream::open(const QString& path)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared again for the reads.
    UniqueFd fd(::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        throw posixProviderError(errno, path);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw posixProviderError(errno, path);
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("It’s a pipe or socket, not a file whose contents can be read."));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return PullStreamPtr<QByteArray>(new LocalReadStream(std::move(fd), path));
}

std::optional<QByteArray> LocalReadStream::next()
{
    checkCancelled();
    if (!m_fd)
        return std::nullopt;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < chunkSize) {
        const ssize_t count = ::read(m_fd.get(), chunk.data() + filled, chunkSize - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw posixProviderError(errno, m_path);
        }
        if (count == 0)
            break;
        filled += count;
    }
    if (filled == 0) {
        (void)m_fd.close();
        return std::nullopt;
    }
    chunk.truncate(filled);
    return chunk;
}

} // namespace Pallesk
