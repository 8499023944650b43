#include "LocalFileWriter.h"

#include "FileSystemProviderError.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"

#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

FileWriterPtr LocalFileWriter::create(const QString& path)
{
    const auto canonical = ProviderPath::normalize(path);
    const auto folder = ProviderPath::parent(canonical).value_or(QStringLiteral("/"));
    const auto temporary = LocalPath::toBytes(ProviderPath::join(
        folder, QLatin1String(temporaryPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    UniqueFd fd(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) {
        const int error = errno;
        // A missing folder is what cannot be found, not the file that is still to be made.
        throw posixProviderError(error, error == ENOENT ? folder : path);
    }
    struct stat existing {};
    const bool replaces =
        ::stat(LocalPath::toBytes(canonical).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (replaces)
        (void)::fchmod(fd.get(), existing.st_mode & 07777);
    return FileWriterPtr(new LocalFileWriter(std::move(fd), canonical, temporary, replaces));
}

LocalFileWriter::LocalFileWriter(UniqueFd fd, QString path, QByteArray temporaryPath, bool replaces)
    : m_fd(std::move(fd)), m_path(std::move(path)), m_temporaryPath(std::move(temporaryPath)),
      m_replaces(replaces)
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
    for (qsizetype written = 0; written < chunk.size();) {
        const ssize_t step = ::write(m_fd.get(), chunk.constData() + written, chunk.size() - written);
        if (step < 0) {
            if (errno == EINTR)
                continue;
            throw posixProviderError(errno, m_path);
        }
        written += step;
    }
}

void LocalFileWriter::finish()
{
    if (m_ended)
        return;
    // Before an existing file is replaced, the new one is made durable, so that a crash leaves one of the
    // two.
    if (m_replaces && ::fdatasync(m_fd.get()) != 0)
        throw posixProviderError(errno, m_path);
    if (const int error = m_fd.close())
        throw posixProviderError(error, m_path);
    if (::rename(m_temporaryPath.constData(), LocalPath::toBytes(m_path).constData()) != 0)
        throw posixProviderError(errno, m_path);
    m_ended = true;
}

void LocalFileWriter::cancel() noexcept
{
    if (m_ended)
        return;
    m_ended = true;
    (void)m_fd.close();
    (void)::unlink(m_temporaryPath.constData());
}

} // namespace Pallesk
