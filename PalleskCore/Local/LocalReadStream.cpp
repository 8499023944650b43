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

PullStreamPtr<QByteArray> LocalReadStream::open(const QString& path, const Accept& accept)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; it is cleared again for the reads.
    UniqueFd fd(::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        throw posixProviderError(errno, path);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw posixProviderError(errno, path);
    if (accept)
        accept(status.st_mode);
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("It’s a pipe or socket, not a file whose contents can be read."));
    // Reads of regular files never wait on O_NONBLOCK; other files (devices) get their blocking reads back.
    const bool regular = S_ISREG(status.st_mode);
    if (!regular)
        (void)::fcntl(fd.get(), F_SETFL, 0);
    // A file that fits one chunk is read in one go: a wider read-ahead would not help it.
    if (!regular || status.st_size > chunkSize)
        (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::optional<qint64> size = regular ? std::optional<qint64>(status.st_size) : std::nullopt;
    return PullStreamPtr<QByteArray>(new LocalReadStream(std::move(fd), path, size));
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
        m_offset += count;
        // A short read that reaches the size the file had when opened is its end: no read to see it again.
        if (filled < chunkSize && m_expectedSize && m_offset >= *m_expectedSize) {
            (void)m_fd.close();
            break;
        }
    }
    if (filled == 0) {
        (void)m_fd.close();
        return std::nullopt;
    }
    chunk.truncate(filled);
    return chunk;
}

} // namespace Pallesk
