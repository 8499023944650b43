/*
 * Makes a file out of sight and gives it a name only when it is complete. create() tries an
 * unnamed file first and falls back to a hidden one; an empty m_hiddenName tells publish() and the
 * destructor which kind they hold. The folder's descriptor is borrowed, not owned, so the caller
 * must keep it open until the object is gone.
 */
#include "LocalNewFile.h"

#include "RenameWithoutReplacing.h"

#include <QUuid>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Pallesk {

bool LocalNewFile::canNameAnonymousFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

int LocalNewFile::linkAnonymous(int fd, int folderFd, const char* name)
{
    // Shared by all threads. Relaxed order is enough because the flag guards no other data: a
    // thread that misses the change merely tries the direct link once more.
    static std::atomic<bool> emptyPathRefused{false};
    if (!emptyPathRefused.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        emptyPathRefused.store(true, std::memory_order_relaxed);
    }
    const auto source = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, source.constData(), folderFd, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

LocalNewFile LocalNewFile::create(int folderFd, mode_t mode, int& error)
{
    constexpr int flags = O_WRONLY | O_CLOEXEC;
    error = 0;
    if (canNameAnonymousFiles()) {
        // O_TMPFILE goes without O_EXCL here, since O_EXCL would forbid linking the file into a
        // folder later.
        UniqueFd fd(::openat(folderFd, ".", flags | O_TMPFILE, mode));
        if (fd)
            return LocalNewFile(std::move(fd), folderFd, {});
        error = errno;
        // These three mean that unnamed files are not to be had here, so the hidden file is tried;
        // another error, such as EACCES or ENOSPC, ends the attempt.
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
            return {};
    }
    const auto hiddenName =
        QByteArray(hiddenPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    UniqueFd fd(::openat(folderFd, hiddenName.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    if (!fd) {
        error = errno;
        return {};
    }
    error = 0;
    return LocalNewFile(std::move(fd), folderFd, hiddenName);
}

LocalNewFile::LocalNewFile(UniqueFd fd, int folderFd, QByteArray hiddenName)
    : m_fd(std::move(fd)), m_folderFd(folderFd), m_hiddenName(std::move(hiddenName))
{}

LocalNewFile::LocalNewFile(LocalNewFile&& other) noexcept
    : m_fd(std::move(other.m_fd)), m_folderFd(other.m_folderFd), m_hiddenName(std::move(other.m_hiddenName))
{
    // The destructor of the moved-from object must find no name, or it would unlink the file that
    // now belongs to this one.
    other.m_hiddenName.clear();
}

LocalNewFile::~LocalNewFile()
{
    if (!m_hiddenName.isEmpty())
        (void)::unlinkat(m_folderFd, m_hiddenName.constData(), 0);
}

int LocalNewFile::publish(const char* name)
{
    const int error = m_hiddenName.isEmpty()
                          ? linkAnonymous(m_fd.get(), m_folderFd, name)
                          : renameWithoutReplacingAt(m_folderFd, m_hiddenName.constData(), m_folderFd, name);
    if (error != 0)
        return error;
    // The hidden name is gone after the rename, so the destructor has nothing left to remove.
    m_hiddenName.clear();
    if (const int closeError = m_fd.close()) {
        // The data may not have reached the disk: the name must not stay on a file that is not whole.
        (void)::unlinkat(m_folderFd, name, 0);
        return closeError;
    }
    return 0;
}

} // namespace Pallesk
