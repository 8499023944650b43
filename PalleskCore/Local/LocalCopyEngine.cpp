#include "LocalCopyEngine.h"

#include "DirectoryReader.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LocalPath.h"
#include "LocalTreeRemover.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Pallesk {

namespace {

constexpr size_t copyRangeChunk = 16 * 1024 * 1024;
constexpr qint64 reserveThreshold = 1024 * 1024;
constexpr qsizetype readChunk = 1024 * 1024;
constexpr const char accessAclName[] = "system.posix_acl_access";
constexpr const char defaultAclName[] = "system.posix_acl_default";

// The file-system facilities a fallback exists for.
bool isUnsupported(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS || error == EINVAL || error == EXDEV ||
           error == ENOTSUP;
}

// Errors of writing data, which are about the destination rather than the source.
bool isWriteSideError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

std::vector<QByteArray> attributeNames(int fd)
{
    QByteArray buffer(1024, Qt::Uninitialized);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length = ::flistxattr(fd, buffer.data(), buffer.size());
        if (length >= 0) {
            std::vector<QByteArray> names;
            for (const auto& name : buffer.left(length).split('\0')) {
                if (!name.isEmpty())
                    names.push_back(name);
            }
            return names;
        }
        if (errno != ERANGE)
            return {};
        const ssize_t needed = ::flistxattr(fd, nullptr, 0);
        if (needed < 0)
            return {};
        buffer.resize(needed + 64);
    }
    return {};
}

std::optional<QByteArray> attributeValue(int fd, const char* name)
{
    QByteArray value(256, Qt::Uninitialized);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length = ::fgetxattr(fd, name, value.data(), value.size());
        if (length >= 0) {
            value.truncate(length);
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
        const ssize_t needed = ::fgetxattr(fd, name, nullptr, 0);
        if (needed < 0)
            return std::nullopt;
        value.resize(needed + 64);
    }
    return std::nullopt;
}

bool pathHasDefaultAcl(const QByteArray& path)
{
    return ::getxattr(path.constData(), defaultAclName, nullptr, 0) > 0;
}

QByteArray realPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

} // namespace

LocalCopyEngine::LocalCopyEngine(QString sourcePath, QString destinationPath, CopyProgressCallback progress)
    : m_sourcePath(std::move(sourcePath)), m_destinationPath(std::move(destinationPath)),
      m_progress(std::move(progress)), m_token(CurrentCancellation::token())
{}

void LocalCopyEngine::run()
{
    m_sourceItem = LocalPath::toBytes(ProviderPath::normalize(m_sourcePath));
    m_destinationItem = LocalPath::toBytes(ProviderPath::normalize(m_destinationPath));
    struct stat status {};
    if (::lstat(m_sourceItem.constData(), &status) != 0)
        failSource(errno);
    checkCancelled();
    try {
        copyTop(status);
    } catch (...) {
        if (m_createdTop)
            (void)LocalTreeRemover::removeOwnTree(
                LocalPath::toBytes(ProviderPath::normalize(m_destinationPath)));
        throw;
    }
}

void LocalCopyEngine::copyTop(const struct stat& status)
{
    const auto parent = LocalPath::toBytes(
        ProviderPath::parent(ProviderPath::normalize(m_destinationPath)).value_or(QStringLiteral("/")));
    if (S_ISDIR(status.st_mode)) {
        // A folder copied into itself would grow without end.
        const auto source = realPath(m_sourceItem);
        const auto target = realPath(parent);
        if (!source.isEmpty() && (target == source || target.startsWith(source + '/')))
            throw FileSystemProviderError::operationFailed(
                m_destinationPath, QStringLiteral("A folder can’t be copied into itself."));
    }
    m_parentHasDefaultAcl = pathHasDefaultAcl(parent);
    const auto source = m_sourceItem;
    const auto destination = m_destinationItem;
    copyEntry({AT_FDCWD, source.constData()}, {AT_FDCWD, destination.constData()}, status, true);
}

void LocalCopyEngine::copyEntry(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        copyFile(source, destination, status, isTop);
        break;
    case S_IFDIR:
        copyDirectory(source, destination, status, isTop);
        break;
    case S_IFLNK:
        copyLink(source, destination, status, isTop);
        break;
    default:
        copySpecial(source, destination, status, isTop);
        break;
    }
}

void LocalCopyEngine::copyFile(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    startFile(source.name);
    UniqueFd input(::openat(source.directoryFd, source.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!input)
        failSource(errno);
    UniqueFd output(::openat(destination.directoryFd, destination.name,
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output)
        failCreating(errno, isTop);
    created(isTop);
    copyContents(input.get(), output.get(), status);
    copyOwnerAndMode(output.get(), status);
    copyAttributes(input.get(), output.get(), userAttributes | accessAcl, m_parentHasDefaultAcl);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    checkMetadataResult(::futimens(output.get(), times));
    if (const int error = output.close())
        failDestination(error);
    finishFile(status.st_size);
}

void LocalCopyEngine::copyDirectory(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    UniqueFd input(
        ::openat(source.directoryFd, source.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!input)
        failSource(errno);
    if (::mkdirat(destination.directoryFd, destination.name, 0700) != 0)
        failCreating(errno, isTop);
    created(isTop);
    UniqueFd output(
        ::openat(destination.directoryFd, destination.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!output)
        failDestination(errno);
    if (isTop) {
        struct stat made {};
        if (::fstat(output.get(), &made) == 0) {
            m_topDevice = made.st_dev;
            m_topInode = made.st_ino;
        }
    }
    const bool outerDefaultAcl = m_parentHasDefaultAcl;
    // The default ACL goes first, so that the items made inside inherit what they would on the source.
    m_parentHasDefaultAcl =
        copyAttributes(input.get(), output.get(), userAttributes | defaultAcl, outerDefaultAcl);

    DirectoryReader reader(std::move(input));
    if (!reader.isOpen())
        failSource(reader.error());
    while (const dirent* entry = reader.next()) {
        checkCancelled();
        struct stat child {};
        if (::fstatat(reader.fd(), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            enter(entry->d_name);
            failSource(errno);
        }
        if (child.st_dev == m_topDevice && child.st_ino == m_topInode)
            continue;
        enter(entry->d_name);
        copyEntry({reader.fd(), entry->d_name}, {output.get(), entry->d_name}, child, false);
        leave();
    }
    if (reader.error() != 0)
        failSource(reader.error());
    m_parentHasDefaultAcl = outerDefaultAcl;

    copyOwnerAndMode(output.get(), status);
    copyAttributes(reader.fd(), output.get(), accessAcl, m_parentHasDefaultAcl);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    checkMetadataResult(::futimens(output.get(), times));
}

void LocalCopyEngine::copyLink(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    startFile(source.name);
    QByteArray target(status.st_size > 0 ? status.st_size + 1 : PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(source.directoryFd, source.name, target.data(), target.size());
    if (length < 0)
        failSource(errno);
    target.truncate(length);
    if (::symlinkat(target.constData(), destination.directoryFd, destination.name) != 0)
        failCreating(errno, isTop);
    created(isTop);
    (void)::fchownat(destination.directoryFd, destination.name, status.st_uid, status.st_gid,
                     AT_SYMLINK_NOFOLLOW);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    (void)::utimensat(destination.directoryFd, destination.name, times, AT_SYMLINK_NOFOLLOW);
    finishFile(status.st_size);
}

void LocalCopyEngine::copySpecial(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    startFile(source.name);
    const mode_t type = status.st_mode & S_IFMT;
    // A FIFO is made anew and never opened: opening it would wait for a writer.
    const int result =
        type == S_IFIFO ? ::mkfifoat(destination.directoryFd, destination.name, 0600)
                        : ::mknodat(destination.directoryFd, destination.name, type | 0600, status.st_rdev);
    if (result != 0) {
        const int error = errno;
        if (error == EEXIST || type == S_IFIFO)
            failCreating(error, isTop);
        throw FileSystemProviderError::operationFailed(
            LocalPath::fromBytes(m_sourceItem),
            QStringLiteral("It’s a device or socket file, which can’t be recreated here."));
    }
    created(isTop);
    (void)::fchownat(destination.directoryFd, destination.name, status.st_uid, status.st_gid,
                     AT_SYMLINK_NOFOLLOW);
    checkMetadataResult(::fchmodat(destination.directoryFd, destination.name, status.st_mode & 07777, 0));
    const timespec times[2] = {status.st_atim, status.st_mtim};
    (void)::utimensat(destination.directoryFd, destination.name, times, AT_SYMLINK_NOFOLLOW);
    finishFile(status.st_size);
}

void LocalCopyEngine::copyContents(int sourceFd, int destinationFd, const struct stat& status)
{
    if (cloneContents(sourceFd, destinationFd))
        return;
    reserveSpace(destinationFd, status);
    if (copyRange(sourceFd, destinationFd, status))
        return;
    copyByReading(sourceFd, destinationFd, status, 0);
}

bool LocalCopyEngine::cloneContents(int sourceFd, int destinationFd)
{
    if (!m_tryClone)
        return false;
    if (::ioctl(destinationFd, FICLONE, sourceFd) == 0)
        return true;
    // A file system that cannot clone at all is not asked again during this copy.
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == ENOSYS || errno == ENOTSUP)
        m_tryClone = false;
    return false;
}

void LocalCopyEngine::reserveSpace(int destinationFd, const struct stat& status)
{
    // A large file gets its blocks at once: a disk too full for it fails now rather than after most of the
    // copy, and the file is laid out in one piece. Sparse files are left sparse; the size grows as data
    // comes.
    const bool isSparse = qint64(status.st_blocks) * 512 < qint64(status.st_size);
    if (status.st_size < reserveThreshold || isSparse)
        return;
    if (::fallocate(destinationFd, FALLOC_FL_KEEP_SIZE, 0, status.st_size) != 0 && errno == ENOSPC)
        failDestination(ENOSPC);
}

bool LocalCopyEngine::copyRange(int sourceFd, int destinationFd, const struct stat& status)
{
    if (!m_tryCopyRange)
        return false;
    qint64 copied = 0;
    for (;;) {
        checkCancelled();
        const ssize_t count = ::copy_file_range(sourceFd, nullptr, destinationFd, nullptr, copyRangeChunk, 0);
        if (count < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (isUnsupported(error)) {
                if (copied == 0 && error != EXDEV)
                    m_tryCopyRange = false;
                // Whatever was copied stays; reading goes on from the same offsets.
                copyByReading(sourceFd, destinationFd, status, copied);
                return true;
            }
            failData(error);
        }
        if (count == 0)
            return true;
        copied += count;
        reportData(copied);
    }
}

void LocalCopyEngine::copyByReading(int sourceFd, int destinationFd, const struct stat& status,
                                    qint64 alreadyCopied)
{
    Q_UNUSED(status);
    if (m_buffer.isEmpty())
        m_buffer.resize(readChunk);
    qint64 copied = alreadyCopied;
    for (;;) {
        checkCancelled();
        const ssize_t count = ::read(sourceFd, m_buffer.data(), m_buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            failSource(errno);
        }
        if (count == 0)
            return;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(destinationFd, m_buffer.constData() + written, count - written);
            if (step < 0) {
                if (errno == EINTR)
                    continue;
                failDestination(errno);
            }
            written += step;
        }
        copied += count;
        reportData(copied);
    }
}

bool LocalCopyEngine::copyAttributes(int sourceFd, int destinationFd, int which, bool parentHasDefaultAcl)
{
    bool hadAccessAcl = false;
    bool hadDefaultAcl = false;
    for (const auto& name : attributeNames(sourceFd)) {
        const bool isUser = name.startsWith("user.");
        const bool isAccess = name == accessAclName;
        const bool isDefault = name == defaultAclName;
        hadAccessAcl = hadAccessAcl || isAccess;
        hadDefaultAcl = hadDefaultAcl || isDefault;
        const bool wanted = (isUser && (which & userAttributes)) || (isAccess && (which & accessAcl)) ||
                            (isDefault && (which & defaultAcl));
        if (!wanted)
            continue;
        const auto value = attributeValue(sourceFd, name.constData());
        if (!value)
            continue;
        checkMetadataResult(
            ::fsetxattr(destinationFd, name.constData(), value->constData(), value->size(), 0));
    }
    // An item made in a folder with a default ACL inherits one the source does not have.
    if (parentHasDefaultAcl && (which & accessAcl) && !hadAccessAcl)
        (void)::fremovexattr(destinationFd, accessAclName);
    if (parentHasDefaultAcl && (which & defaultAcl) && !hadDefaultAcl)
        (void)::fremovexattr(destinationFd, defaultAclName);
    return hadDefaultAcl;
}

void LocalCopyEngine::copyOwnerAndMode(int destinationFd, const struct stat& status)
{
    // Owners are kept where the system allows it (as root); a refusal keeps the copier's own.
    (void)::fchown(destinationFd, status.st_uid, status.st_gid);
    checkMetadataResult(::fchmod(destinationFd, status.st_mode & 07777));
}

void LocalCopyEngine::enter(const char* name)
{
    m_sourceLengths.push_back(m_sourceItem.size());
    m_destinationLengths.push_back(m_destinationItem.size());
    m_sourceItem.append('/').append(name);
    m_destinationItem.append('/').append(name);
}

void LocalCopyEngine::leave()
{
    m_sourceItem.truncate(m_sourceLengths.back());
    m_destinationItem.truncate(m_destinationLengths.back());
    m_sourceLengths.pop_back();
    m_destinationLengths.pop_back();
}

void LocalCopyEngine::created(bool isTop)
{
    if (isTop)
        m_createdTop = true;
}

void LocalCopyEngine::startFile(const char* name)
{
    const auto* slash = std::strrchr(name, '/');
    m_currentFileName = LocalPath::fromBytes(QByteArray(slash ? slash + 1 : name));
}

void LocalCopyEngine::finishFile(qint64 size)
{
    m_finishedBytes += size;
    ++m_finishedFiles;
    if (m_progress)
        m_progress(CopyProgress{m_finishedBytes, m_finishedFiles, m_currentFileName});
}

void LocalCopyEngine::reportData(qint64 copiedOfCurrent)
{
    if (m_progress)
        m_progress(CopyProgress{m_finishedBytes + copiedOfCurrent, m_finishedFiles, m_currentFileName});
}

void LocalCopyEngine::checkCancelled() const
{
    if (m_token.isCancelled())
        throw CancellationError();
}

void LocalCopyEngine::failCreating(int error, bool isTop) const
{
    if (error == EEXIST && isTop)
        throw FileSystemProviderError::alreadyExists(m_destinationPath);
    failDestination(error);
}

void LocalCopyEngine::failSource(int error) const
{
    throw posixProviderError(error, LocalPath::fromBytes(m_sourceItem));
}

void LocalCopyEngine::failDestination(int error) const
{
    throw posixProviderError(error, LocalPath::fromBytes(m_destinationItem));
}

void LocalCopyEngine::failData(int error) const
{
    if (isWriteSideError(error))
        failDestination(error);
    failSource(error);
}

void LocalCopyEngine::checkMetadataResult(int result) const
{
    // Attributes, modes and times are kept where the destination can hold them; only a failure that means
    // the copy itself is in trouble stops it.
    if (result != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO))
        failDestination(errno);
}

} // namespace Pallesk
