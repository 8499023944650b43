#include "LocalCopyEngine.h"

#include "DirectoryReader.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LocalNewFile.h"
#include "LocalPath.h"
#include "LocalTreeRemover.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "UniqueFd.h"

#include <algorithm>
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
    const auto destinationPath = ProviderPath::normalize(m_destinationPath);
    const auto parent =
        LocalPath::toBytes(ProviderPath::parent(destinationPath).value_or(QStringLiteral("/")));
    if (S_ISDIR(status.st_mode)) {
        // A folder copied into itself would grow without end.
        const auto source = realPath(m_sourceItem);
        const auto target = realPath(parent);
        if (!source.isEmpty() && (target == source || target.startsWith(source + '/')))
            throw FileSystemProviderError::operationFailed(
                m_destinationPath, QStringLiteral("A folder can’t be copied into itself."));
    }
    m_parentHasDefaultAcl = pathHasDefaultAcl(parent);
    // O_PATH: a folder that may be written to but not listed still takes the copy.
    UniqueFd parentFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd)
        failDestination(errno);
    const auto source = m_sourceItem;
    const auto name = LocalPath::toBytes(ProviderPath::lastComponent(destinationPath));
    copyEntry({AT_FDCWD, source.constData()}, {parentFd.get(), name.constData()}, status, true);
}

void LocalCopyEngine::copyEntry(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    if (!S_ISDIR(status.st_mode) && linkToEarlierCopy(destination, status, isTop))
        return;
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
    if (!S_ISDIR(status.st_mode))
        rememberLinkedCopy(status);
}

bool LocalCopyEngine::linkToEarlierCopy(Entry destination, const struct stat& status, bool isTop)
{
    if (status.st_nlink < 2)
        return false;
    const auto earlier = m_linkedCopies.find({status.st_dev, status.st_ino});
    if (earlier == m_linkedCopies.end())
        return false;
    if (::linkat(AT_FDCWD, earlier->second.constData(), destination.directoryFd, destination.name, 0) != 0) {
        // A file system without hard links, or a full link count, gets a copy of its own instead.
        if (errno == EEXIST)
            failCreating(errno, isTop);
        return false;
    }
    created(isTop);
    startFile(destination.name);
    finishFile(0);
    return true;
}

void LocalCopyEngine::rememberLinkedCopy(const struct stat& status)
{
    if (status.st_nlink >= 2)
        m_linkedCopies.emplace(std::pair{status.st_dev, status.st_ino}, m_destinationItem);
}

// The file is opened without waiting (a FIFO put in its place would block the open until a writer came) and
// without following a link put in its place; what was opened must be a regular file, as listed.
UniqueFd LocalCopyEngine::openListedFile(Entry source, const struct stat& listed, struct stat& opened) const
{
    UniqueFd fd(::openat(source.directoryFd, source.name,
                         O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    const int error = fd ? (::fstat(fd.get(), &opened) == 0 ? 0 : errno) : errno;
    if (error == ELOOP || (error == 0 && (opened.st_mode & S_IFMT) != (listed.st_mode & S_IFMT)))
        throw FileSystemProviderError::operationFailed(
            LocalPath::fromBytes(m_sourceItem),
            QStringLiteral("It was replaced by another kind of item while it was being copied."));
    if (error != 0)
        failSource(error);
    (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void LocalCopyEngine::copyFile(Entry source, Entry destination, const struct stat& listed, bool isTop)
{
    startFile(source.name);
    struct stat status {};
    UniqueFd input = openListedFile(source, listed, status);
    struct stat existing {};
    if (isTop && ::fstatat(destination.directoryFd, destination.name, &existing, AT_SYMLINK_NOFOLLOW) == 0)
        failCreating(EEXIST, isTop);
    int error = 0;
    LocalNewFile output = LocalNewFile::create(destination.directoryFd, 0600, error);
    if (!output)
        failDestination(error);
    const qint64 written = copyContents(input.get(), output.fd(), status);
    copyOwnerAndMode(output.fd(), status);
    copyAttributes(input.get(), output.fd(), userAttributes | accessAcl, m_parentHasDefaultAcl);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    checkMetadataResult(::futimens(output.fd(), times));
    if (const int failure = output.publish(destination.name))
        failCreating(failure, isTop);
    created(isTop);
    finishFile(written);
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

qint64 LocalCopyEngine::copyContents(int sourceFd, int destinationFd, const struct stat& status)
{
    m_rangeRefusedForFile = false;
    if (cloneContents(sourceFd, destinationFd)) {
        struct stat cloned {};
        return ::fstat(destinationFd, &cloned) == 0 ? qint64(cloned.st_size) : qint64(status.st_size);
    }
    const bool sparse = qint64(status.st_blocks) * 512 < qint64(status.st_size);
    const qint64 reservedEnd = reserveSpace(sourceFd, destinationFd, status, sparse);
    const qint64 written =
        sparse ? copySparse(sourceFd, destinationFd) : copySpan(sourceFd, destinationFd, 0, LLONG_MAX);
    // A source that shrank meanwhile leaves blocks reserved past the copy's end: they are given back.
    if (reservedEnd > written) {
        if (::ftruncate(destinationFd, written) != 0)
            failDestination(errno);
        (void)::fallocate(destinationFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, written,
                          reservedEnd - written);
    }
    return written;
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

qint64 LocalCopyEngine::reserveSpace(int sourceFd, int destinationFd, const struct stat& status, bool sparse)
{
    // A large file gets its blocks at once: a disk too full for it fails now rather than after most of the
    // copy, and the file is laid out in one piece. A sparse file gets blocks for its data only, so its holes
    // stay holes; the size grows as data comes.
    std::vector<std::pair<qint64, qint64>> spans;
    qint64 dataBytes = 0;
    if (!sparse) {
        spans.emplace_back(0, status.st_size);
        dataBytes = status.st_size;
    } else {
        for (off_t offset = 0;;) {
            const off_t data = ::lseek(sourceFd, offset, SEEK_DATA);
            const off_t hole = data < 0 ? -1 : ::lseek(sourceFd, data, SEEK_HOLE);
            if (hole <= data)
                break;
            spans.emplace_back(data, hole - data);
            dataBytes += hole - data;
            offset = hole;
        }
    }
    if (dataBytes < reserveThreshold)
        return 0;
    for (const auto& [offset, length] : spans) {
        if (::fallocate(destinationFd, FALLOC_FL_KEEP_SIZE, offset, length) != 0) {
            if (errno == ENOSPC)
                failDestination(ENOSPC);
            return 0;
        }
    }
    return spans.back().first + spans.back().second;
}

// Copies the data between the holes, then sets the size, so that a hole at the end stays one too.
qint64 LocalCopyEngine::copySparse(int sourceFd, int destinationFd)
{
    for (off_t offset = 0;;) {
        checkCancelled();
        const off_t data = ::lseek(sourceFd, offset, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;
            failSource(errno);
        }
        const off_t hole = ::lseek(sourceFd, data, SEEK_HOLE);
        if (hole < 0)
            failSource(errno);
        const qint64 copied = copySpan(sourceFd, destinationFd, data, hole - data);
        if (copied < hole - data)
            break;
        offset = hole;
    }
    struct stat status {};
    if (::fstat(sourceFd, &status) != 0)
        failSource(errno);
    if (::ftruncate(destinationFd, status.st_size) != 0)
        failDestination(errno);
    reportData(status.st_size);
    return status.st_size;
}

qint64 LocalCopyEngine::copySpan(int sourceFd, int destinationFd, qint64 offset, qint64 length)
{
    qint64 copied = 0;
    while (copied < length) {
        checkCancelled();
        const auto step = size_t(std::min<qint64>(length - copied, copyRangeChunk));
        const bool byRange = m_tryCopyRange && !m_rangeRefusedForFile;
        const ssize_t count = byRange ? copyChunkByRange(sourceFd, destinationFd, offset + copied, step)
                                      : copyChunkByReading(sourceFd, destinationFd, offset + copied, step);
        if (count < 0)
            continue; // copy_file_range refused: the same chunk goes by reading
        if (count == 0)
            break;
        copied += count;
        reportData(offset + copied);
    }
    return copied;
}

// Answers the bytes copied, 0 at the source's end, or -1 when copy_file_range cannot serve these files.
ssize_t LocalCopyEngine::copyChunkByRange(int sourceFd, int destinationFd, qint64 offset, size_t length)
{
    for (;;) {
        loff_t from = offset;
        loff_t to = offset;
        const ssize_t count = ::copy_file_range(sourceFd, &from, destinationFd, &to, length, 0);
        if (count >= 0)
            return count;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (!isUnsupported(error))
            failData(error);
        // Other file systems may still take it; a file system that never does is not asked again.
        m_rangeRefusedForFile = true;
        if (error != EXDEV)
            m_tryCopyRange = false;
        return -1;
    }
}

ssize_t LocalCopyEngine::copyChunkByReading(int sourceFd, int destinationFd, qint64 offset, size_t length)
{
    if (m_buffer.isEmpty())
        m_buffer.resize(readChunk);
    const size_t wanted = std::min(length, size_t(m_buffer.size()));
    ssize_t count = 0;
    do
        count = ::pread(sourceFd, m_buffer.data(), wanted, offset);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        failSource(errno);
    for (ssize_t written = 0; written < count;) {
        const ssize_t step =
            ::pwrite(destinationFd, m_buffer.constData() + written, count - written, offset + written);
        if (step < 0) {
            if (errno == EINTR)
                continue;
            failDestination(errno);
        }
        written += step;
    }
    return count;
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
