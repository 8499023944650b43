#include "LocalFileWriter.h"

#include "FileSystemProviderError.h"
#include "LocalNewFile.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

constexpr int writeFlags = O_WRONLY | O_CLOEXEC;

int linkAnonymous(int fd, const QByteArray& target)
{
    return LocalNewFile::linkAnonymous(fd, AT_FDCWD, target.constData());
}

bool isAllZero(const char* data, qint64 length)
{
    return length > 0 && data[0] == 0 && std::memcmp(data, data + 1, size_t(length - 1)) == 0;
}

qint64 blockSizeOf(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_blksize > 0 ? qint64(status.st_blksize) : 4096;
}

QByteArray temporaryPathIn(const QString& folder)
{
    return LocalPath::toBytes(
        ProviderPath::join(folder, QLatin1String(LocalFileWriter::temporaryPrefix) +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

} // namespace

FileWriterPtr LocalFileWriter::create(const QString& path)
{
    const auto canonical = ProviderPath::normalize(path);
    const auto folder = ProviderPath::parent(canonical).value_or(QStringLiteral("/"));
    const auto target = LocalPath::toBytes(canonical);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    const bool replaces = exists && S_ISREG(existing.st_mode);
    // Only a file is ever replaced: a folder (or anything else) that has the name keeps it.
    if (exists && !replaces)
        throw FileSystemProviderError::alreadyExists(canonical);
    // A file that is new gets no name until it is whole: it is written anonymously in the folder and linked
    // in by finish(), which never replaces. Where that is not possible, it goes under a hidden name.
    if (!exists && LocalNewFile::canNameAnonymousFiles()) {
        UniqueFd fd(::open(LocalPath::toBytes(folder).constData(), writeFlags | O_TMPFILE, 0666));
        if (fd)
            return FileWriterPtr(new LocalFileWriter(std::move(fd), canonical, {}, false));
        const int error = errno;
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
            throw posixProviderError(error, error == ENOENT ? folder : path);
    }
    const auto temporary = temporaryPathIn(folder);
    UniqueFd fd(::open(temporary.constData(), writeFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (!fd) {
        const int error = errno;
        // A missing folder is what cannot be found, not the file that is still to be made.
        throw posixProviderError(error, error == ENOENT ? folder : path);
    }
    if (replaces)
        (void)::fchmod(fd.get(), existing.st_mode & 07777);
    return FileWriterPtr(new LocalFileWriter(std::move(fd), canonical, temporary, replaces));
}

LocalFileWriter::LocalFileWriter(UniqueFd fd, QString path, QByteArray temporaryPath, bool replaces)
    : m_fd(std::move(fd)), m_path(std::move(path)), m_temporaryPath(std::move(temporaryPath)),
      m_replaces(replaces), m_blockSize(blockSizeOf(m_fd.get()))
{}

LocalFileWriter::~LocalFileWriter()
{
    if (!m_ended)
        cancel();
}

void LocalFileWriter::write(const QByteArray& chunk)
{
    if (!m_fd)
        throw FileSystemProviderError::operationFailed(m_path, QStringLiteral("The file is already closed."));
    // Blocks of zeros are skipped, leaving holes as cp's --sparse=auto does; the runs between them go in one
    // write each. A block that straddles two chunks is skipped in the parts that are zeros, since nothing was
    // ever written there: it stays a hole when all of it is. finish() sets the size, so that a hole at the
    // end stays one too.
    const char* data = chunk.constData();
    const qint64 end = m_offset + chunk.size();
    qint64 runStart = m_offset;
    for (qint64 position = m_offset; position < end;) {
        const qint64 blockEnd = std::min(end, (position / m_blockSize + 1) * m_blockSize);
        const bool wholeOrAtAnEdge =
            blockEnd - position == m_blockSize || position == m_offset || blockEnd == end;
        const bool zeroBlock =
            wholeOrAtAnEdge && isAllZero(data + (position - m_offset), blockEnd - position);
        if (zeroBlock) {
            writeAt(data + (runStart - m_offset), position - runStart, runStart);
            runStart = blockEnd;
        }
        position = blockEnd;
    }
    writeAt(data + (runStart - m_offset), end - runStart, runStart);
    m_offset = end;
}

void LocalFileWriter::writeAt(const char* data, qint64 length, qint64 offset)
{
    for (qint64 written = 0; written < length;) {
        const ssize_t step = ::pwrite(m_fd.get(), data + written, size_t(length - written), offset + written);
        if (step < 0) {
            if (errno == EINTR)
                continue;
            throw posixProviderError(errno, m_path);
        }
        written += step;
    }
    if (length > 0)
        m_dataEnd = std::max(m_dataEnd, offset + length);
}

void LocalFileWriter::finish()
{
    if (m_ended)
        return;
    if (m_offset > m_dataEnd && ::ftruncate(m_fd.get(), m_offset) != 0)
        throw posixProviderError(errno, m_path);
    if (m_temporaryPath.isEmpty())
        linkAnonymousFile();
    // Before an existing file is replaced, the new one is made durable, so that a crash leaves one of the
    // two.
    if (m_replaces && ::fdatasync(m_fd.get()) != 0)
        throw posixProviderError(errno, m_path);
    if (const int error = m_fd.close())
        throw posixProviderError(error, m_path);
    if (!m_temporaryPath.isEmpty() &&
        ::rename(m_temporaryPath.constData(), LocalPath::toBytes(m_path).constData()) != 0) {
        const int error = errno;
        // A folder took the name meanwhile.
        throw posixProviderError(error == EISDIR || error == ENOTEMPTY ? EEXIST : error, m_path);
    }
    m_ended = true;
}

// Gives the anonymous file its name. When an item took the name meanwhile, the file is given a hidden name
// instead, to be renamed over the target like any replacement.
void LocalFileWriter::linkAnonymousFile()
{
    const int error = linkAnonymous(m_fd.get(), LocalPath::toBytes(m_path));
    if (error == 0) {
        m_linked = true;
        return;
    }
    if (error != EEXIST)
        throw posixProviderError(error, m_path);
    const auto temporary = temporaryPathIn(ProviderPath::parent(m_path).value_or(QStringLiteral("/")));
    if (const int failure = linkAnonymous(m_fd.get(), temporary))
        throw posixProviderError(failure, m_path);
    m_temporaryPath = temporary;
    struct stat existing {};
    const bool exists = ::stat(LocalPath::toBytes(m_path).constData(), &existing) == 0;
    m_replaces = exists && S_ISREG(existing.st_mode);
    // Only a file that took the name meanwhile is replaced; a folder keeps it (cancel() removes ours).
    if (exists && !m_replaces)
        throw FileSystemProviderError::alreadyExists(m_path);
}

void LocalFileWriter::cancel() noexcept
{
    if (m_ended)
        return;
    m_ended = true;
    (void)m_fd.close();
    if (!m_temporaryPath.isEmpty())
        (void)::unlink(m_temporaryPath.constData());
    else if (m_linked)
        (void)::unlink(LocalPath::toBytes(m_path).constData());
}

} // namespace Pallesk
