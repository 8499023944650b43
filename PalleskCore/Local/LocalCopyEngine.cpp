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

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

// An item as a name in an open folder (AT_FDCWD and a path for the top-level item).
struct Entry {
    int directoryFd;
    const char* name;
};

// The attributes copyAttributes() takes.
enum AttributeSet { userAttributes = 1, accessAcl = 2, defaultAcl = 4 };

// The umask as /proc shows it (umask() would change it for every thread while it is read), or -1.
int readUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            return ok ? mask : -1;
        }
    }
    return -1;
}

// The group that items made in the open folder get: the folder's own where it has the set-group-ID bit,
// else the thread's; an impossible group where the folder cannot be read, so that it is always set.
gid_t groupOfNewItems(int folderFd)
{
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        return gid_t(-1);
    return (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
}

QByteArray realPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

} // namespace

// A destination folder being filled. It is finished (mode, times, access ACL) when its last part ends: its
// own walk, and every subfolder begun inside it.
struct LocalCopyEngine::Folder {
    std::shared_ptr<Folder> parent;
    // The source folder, until its walk reads it.
    UniqueFd source;
    UniqueFd destination;
    struct stat status {};
    QByteArray sourcePath;
    QByteArray destinationPath;
    // Whether the folder holding this one has a default ACL, and whether this one got one (which the items
    // made inside inherit).
    bool outerDefaultAcl = false;
    bool hasDefaultAcl = false;
    gid_t newItemGroup = gid_t(-1);
    std::optional<QByteArray> accessAcl;
    std::atomic<int> pendingParts{1};
};

// The walk of one thread: the paths of the item at hand, grown and shrunk as it enters and leaves folders,
// and what it knows of the file it copies.
class LocalCopyEngine::Walk {
public:
    Walk(LocalCopyEngine& engine, QByteArray sourceItem, QByteArray destinationItem,
         bool parentHasDefaultAcl = false, gid_t newItemGroup = gid_t(-1))
        : m_engine(engine), m_sourceItem(std::move(sourceItem)),
          m_destinationItem(std::move(destinationItem)), m_parentHasDefaultAcl(parentHasDefaultAcl),
          m_newItemGroup(newItemGroup)
    {}

    void copyEntry(Entry source, Entry destination, const struct stat& status, bool isTop);
    // Makes the destination folder and takes the source's attributes that must come first; the folder's
    // walk follows with fill().
    std::shared_ptr<Folder> beginFolder(Entry source, Entry destination, const struct stat& status,
                                        std::shared_ptr<Folder> parent, bool outerDefaultAcl, bool isTop);
    void fill(const std::shared_ptr<Folder>& folder);

private:
    void copyNonFolder(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copyFile(Entry source, Entry destination, const struct stat& listed, bool isTop);
    UniqueFd openListedFile(Entry source, const struct stat& listed, struct stat& opened) const;
    void copyLink(Entry source, Entry destination, const struct stat& status, bool isTop);
    void copySpecial(Entry source, Entry destination, const struct stat& status, bool isTop);
    // The copies of a file's data answer the bytes the copy holds (what the source held as it was read).
    qint64 copyContents(int sourceFd, int destinationFd, const struct stat& status);
    bool cloneContents(int sourceFd, int destinationFd);
    // Answers the end of the space reserved.
    qint64 reserveSpace(int sourceFd, int destinationFd, const struct stat& status, bool sparse);
    qint64 copySparse(int sourceFd, int destinationFd);
    // Copies up to length bytes at offset, the same in both files, stopping at the source's end: where a
    // chunk falls short, at knownEnd (the size the file had when it was opened) or when nothing more comes.
    qint64 copySpan(int sourceFd, int destinationFd, qint64 offset, qint64 length,
                    qint64 knownEnd = LLONG_MAX);
    ssize_t copyChunkByRange(int sourceFd, int destinationFd, qint64 offset, size_t length);
    ssize_t copyChunkByReading(int sourceFd, int destinationFd, qint64 offset, size_t length);
    // Copies the user attributes and the ACLs chosen by which (AttributeSet) from one open item to another;
    // answers whether the source had a default ACL.
    bool copyAttributes(int sourceFd, int destinationFd, int which, bool parentHasDefaultAcl) const;
    // createdMode: the mode the new item already has, where it is known.
    void copyOwnerAndMode(int destinationFd, const struct stat& status,
                          std::optional<mode_t> createdMode) const;

    void enter(const char* name);
    void leave();
    void created(bool isTop);
    void startFile(const char* name);
    void finishFile(qint64 size);
    void reportData(qint64 copiedOfCurrent);
    void checkCancelled() const;
    [[noreturn]] void failCreating(int error, bool isTop) const;
    [[noreturn]] void failSource(int error) const;
    [[noreturn]] void failDestination(int error) const;
    [[noreturn]] void failData(int error) const;
    void checkMetadataResult(int result) const;

    LocalCopyEngine& m_engine;
    QByteArray m_sourceItem;
    QByteArray m_destinationItem;
    std::vector<qsizetype> m_sourceLengths;
    std::vector<qsizetype> m_destinationLengths;
    // Whether the folder being filled has a default ACL, which new items inherit.
    bool m_parentHasDefaultAcl = false;
    // The owner that new items get: the thread's user, and the group of items made in the folder being
    // filled.
    const uid_t m_userId = ::geteuid();
    gid_t m_newItemGroup = gid_t(-1);
    // copy_file_range refused the current file (another file system), which is then read and written.
    bool m_rangeRefusedForFile = false;
    QByteArray m_buffer;
    std::optional<QString> m_currentFileName;
    // Bytes of the current file reported so far.
    qint64 m_reportedOfCurrent = 0;
};

LocalCopyEngine::LocalCopyEngine(QString sourcePath, QString destinationPath, CopyProgressCallback progress,
                                 size_t threads)
    : m_sourcePath(std::move(sourcePath)), m_destinationPath(std::move(destinationPath)),
      m_progress(std::move(progress)), m_tasks(threads)
{}

LocalCopyEngine::~LocalCopyEngine() = default;

void LocalCopyEngine::run()
{
    const auto source = LocalPath::toBytes(ProviderPath::normalize(m_sourcePath));
    const auto destination = LocalPath::toBytes(ProviderPath::normalize(m_destinationPath));
    struct stat status {};
    if (::lstat(source.constData(), &status) != 0)
        throw posixProviderError(errno, LocalPath::fromBytes(source));
    m_tasks.token().throwIfCancelled();
    m_umask = readUmask();
    // Waiters for a hard-linked file that another thread copies wake when the copy stops.
    const auto wakeLinkWaiters = m_tasks.token().onCancel([this] {
        std::lock_guard lock(m_linkMutex);
        m_linkReady.notify_all();
    });
    try {
        m_tasks.run([&] { copyTop(status); });
    } catch (...) {
        if (m_createdTop)
            (void)LocalTreeRemover::removeOwnTree(destination);
        throw;
    }
}

void LocalCopyEngine::copyTop(const struct stat& status)
{
    const auto destinationPath = ProviderPath::normalize(m_destinationPath);
    const auto parent =
        LocalPath::toBytes(ProviderPath::parent(destinationPath).value_or(QStringLiteral("/")));
    const auto source = LocalPath::toBytes(ProviderPath::normalize(m_sourcePath));
    if (S_ISDIR(status.st_mode)) {
        // A folder copied into itself would grow without end.
        const auto resolvedSource = realPath(source);
        const auto target = realPath(parent);
        if (!resolvedSource.isEmpty() &&
            (target == resolvedSource || target.startsWith(resolvedSource + '/')))
            throw FileSystemProviderError::operationFailed(
                m_destinationPath, QStringLiteral("A folder can’t be copied into itself."));
    }
    const bool parentHasDefaultAcl = pathHasDefaultAcl(parent);
    // O_PATH: a folder that may be written to but not listed still takes the copy.
    UniqueFd parentFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd)
        throw posixProviderError(errno, destinationPath);
    const auto name = LocalPath::toBytes(ProviderPath::lastComponent(destinationPath));
    const Entry sourceEntry{AT_FDCWD, source.constData()};
    const Entry destinationEntry{parentFd.get(), name.constData()};
    Walk walk(*this, source, LocalPath::toBytes(destinationPath), parentHasDefaultAcl,
              groupOfNewItems(parentFd.get()));
    if (!S_ISDIR(status.st_mode)) {
        walk.copyEntry(sourceEntry, destinationEntry, status, true);
        return;
    }
    auto top = walk.beginFolder(sourceEntry, destinationEntry, status, nullptr, parentHasDefaultAcl, true);
    struct stat made {};
    if (::fstat(top->destination.get(), &made) == 0) {
        m_topDevice = made.st_dev;
        m_topInode = made.st_ino;
    }
    walk.fill(top);
    release(std::move(top));
}

void LocalCopyEngine::fillQueued(const std::shared_ptr<Folder>& folder)
{
    Walk walk(*this, folder->sourcePath, folder->destinationPath);
    walk.fill(folder);
}

void LocalCopyEngine::release(std::shared_ptr<Folder> folder)
{
    while (folder && folder->pendingParts.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_tasks.token().throwIfCancelled();
        finishFolder(*folder);
        folder = std::move(folder->parent);
    }
}

void LocalCopyEngine::finishFolder(const Folder& folder) const
{
    const int fd = folder.destination.get();
    const auto check = [&](int result) {
        // As for files: only a failure that means the copy itself is in trouble stops it.
        if (result != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO))
            throw posixProviderError(errno, LocalPath::fromBytes(folder.destinationPath));
    };
    (void)::fchown(fd, folder.status.st_uid, folder.status.st_gid);
    check(::fchmod(fd, folder.status.st_mode & 07777));
    if (folder.accessAcl)
        check(::fsetxattr(fd, accessAclName, folder.accessAcl->constData(), folder.accessAcl->size(), 0));
    else if (folder.outerDefaultAcl)
        (void)::fremovexattr(fd, accessAclName);
    const timespec times[2] = {folder.status.st_atim, folder.status.st_mtim};
    check(::futimens(fd, times));
}

std::optional<QByteArray> LocalCopyEngine::claimLink(const struct stat& status)
{
    std::unique_lock lock(m_linkMutex);
    const auto [found, inserted] = m_linkedCopies.try_emplace({status.st_dev, status.st_ino});
    if (inserted)
        return std::nullopt;
    m_linkReady.wait(lock,
                     [&, &found = found] { return found->second.ready || m_tasks.token().isCancelled(); });
    m_tasks.token().throwIfCancelled();
    return found->second.path;
}

void LocalCopyEngine::publishLink(const struct stat& status, const QByteArray& destinationPath)
{
    {
        std::lock_guard lock(m_linkMutex);
        auto& copy = m_linkedCopies[{status.st_dev, status.st_ino}];
        if (copy.ready)
            return;
        copy.path = destinationPath;
        copy.ready = true;
    }
    m_linkReady.notify_all();
}

void LocalCopyEngine::reportProgress(qint64 dataDelta, bool fileEnded, qint64 fileSize,
                                     const std::optional<QString>& fileName)
{
    if (!m_progress)
        return;
    std::lock_guard lock(m_progressMutex);
    m_partialBytes += dataDelta;
    if (fileEnded) {
        m_finishedBytes += fileSize;
        ++m_finishedFiles;
    }
    m_progress(CopyProgress{m_finishedBytes + m_partialBytes, m_finishedFiles, fileName});
}

void LocalCopyEngine::Walk::copyEntry(Entry source, Entry destination, const struct stat& status, bool isTop)
{
    if (status.st_nlink < 2) {
        copyNonFolder(source, destination, status, isTop);
        return;
    }
    // The first name of a file with further links is copied; the others become links to its copy.
    if (const auto earlier = m_engine.claimLink(status)) {
        if (::linkat(AT_FDCWD, earlier->constData(), destination.directoryFd, destination.name, 0) == 0) {
            created(isTop);
            startFile(destination.name);
            finishFile(0);
            return;
        }
        // A file system without hard links, or a full link count, gets a copy of its own instead.
        if (errno == EEXIST)
            failCreating(errno, isTop);
        copyNonFolder(source, destination, status, isTop);
        return;
    }
    copyNonFolder(source, destination, status, isTop);
    m_engine.publishLink(status, m_destinationItem);
}

void LocalCopyEngine::Walk::copyNonFolder(Entry source, Entry destination, const struct stat& status,
                                          bool isTop)
{
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        copyFile(source, destination, status, isTop);
        break;
    case S_IFLNK:
        copyLink(source, destination, status, isTop);
        break;
    default:
        copySpecial(source, destination, status, isTop);
        break;
    }
}

std::shared_ptr<LocalCopyEngine::Folder> LocalCopyEngine::Walk::beginFolder(Entry source, Entry destination,
                                                                            const struct stat& status,
                                                                            std::shared_ptr<Folder> parent,
                                                                            bool outerDefaultAcl, bool isTop)
{
    auto folder = std::make_shared<Folder>();
    folder->source.reset(
        ::openat(source.directoryFd, source.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder->source)
        failSource(errno);
    if (::mkdirat(destination.directoryFd, destination.name, 0700) != 0)
        failCreating(errno, isTop);
    created(isTop);
    folder->destination.reset(
        ::openat(destination.directoryFd, destination.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder->destination)
        failDestination(errno);
    folder->status = status;
    folder->sourcePath = m_sourceItem;
    folder->destinationPath = m_destinationItem;
    folder->outerDefaultAcl = outerDefaultAcl;
    // The default ACL goes first, so that the items made inside inherit what they would on the source; the
    // access ACL comes last, with the mode.
    folder->hasDefaultAcl = copyAttributes(folder->source.get(), folder->destination.get(),
                                           userAttributes | defaultAcl, outerDefaultAcl);
    folder->accessAcl = attributeValue(folder->source.get(), accessAclName);
    folder->newItemGroup = groupOfNewItems(folder->destination.get());
    if (parent)
        parent->pendingParts.fetch_add(1, std::memory_order_relaxed);
    folder->parent = std::move(parent);
    return folder;
}

void LocalCopyEngine::Walk::fill(const std::shared_ptr<Folder>& folder)
{
    const bool outerDefaultAcl = m_parentHasDefaultAcl;
    const gid_t outerGroup = m_newItemGroup;
    m_parentHasDefaultAcl = folder->hasDefaultAcl;
    m_newItemGroup = folder->newItemGroup;
    DirectoryReader reader(std::move(folder->source));
    if (!reader.isOpen())
        failSource(reader.error());
    const int output = folder->destination.get();
    while (const dirent* entry = reader.next()) {
        checkCancelled();
        struct stat child {};
        if (::fstatat(reader.fd(), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            enter(entry->d_name);
            failSource(errno);
        }
        if (child.st_dev == m_engine.m_topDevice && child.st_ino == m_engine.m_topInode)
            continue;
        enter(entry->d_name);
        const Entry source{reader.fd(), entry->d_name};
        const Entry destination{output, entry->d_name};
        if (!S_ISDIR(child.st_mode)) {
            copyEntry(source, destination, child, false);
        } else {
            auto subfolder = beginFolder(source, destination, child, folder, folder->hasDefaultAcl, false);
            // Another thread takes the subfolder when one is free; else this one goes on inside it.
            if (!m_engine.m_tasks.offer([engine = &m_engine, subfolder] {
                    engine->fillQueued(subfolder);
                    engine->release(subfolder);
                })) {
                fill(subfolder);
                m_engine.release(std::move(subfolder));
            }
        }
        leave();
    }
    if (reader.error() != 0)
        failSource(reader.error());
    m_parentHasDefaultAcl = outerDefaultAcl;
    m_newItemGroup = outerGroup;
}

// The file is opened without waiting (a FIFO put in its place would block the open until a writer came) and
// without following a link put in its place; what was opened must be a regular file, as listed.
UniqueFd LocalCopyEngine::Walk::openListedFile(Entry source, const struct stat& listed,
                                               struct stat& opened) const
{
    UniqueFd fd(
        ::openat(source.directoryFd, source.name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    const int error = fd ? (::fstat(fd.get(), &opened) == 0 ? 0 : errno) : errno;
    if (error == ELOOP || (error == 0 && (opened.st_mode & S_IFMT) != (listed.st_mode & S_IFMT)))
        throw FileSystemProviderError::operationFailed(
            LocalPath::fromBytes(m_sourceItem),
            QStringLiteral("It was replaced by another kind of item while it was being copied."));
    if (error != 0)
        failSource(error);
    // O_NONBLOCK stays: reads, clones and copy_file_range of regular files never wait on it.
    return fd;
}

void LocalCopyEngine::Walk::copyFile(Entry source, Entry destination, const struct stat& listed, bool isTop)
{
    startFile(source.name);
    struct stat status {};
    UniqueFd input = openListedFile(source, listed, status);
    struct stat existing {};
    if (isTop && ::fstatat(destination.directoryFd, destination.name, &existing, AT_SYMLINK_NOFOLLOW) == 0)
        failCreating(EEXIST, isTop);
    // Where no default ACL takes part, a nameless file can be made with the source's permissions at once:
    // nobody can open it before it is whole, and it then needs no change of mode.
    const bool exactMode = !m_parentHasDefaultAcl && m_engine.m_umask >= 0;
    const mode_t creationMode = exactMode ? (status.st_mode & 0777) : 0600;
    int error = 0;
    LocalNewFile output = LocalNewFile::create(destination.directoryFd, creationMode, error);
    if (!output)
        failDestination(error);
    const qint64 written = copyContents(input.get(), output.fd(), status);
    std::optional<mode_t> createdMode;
    if (exactMode && output.isAnonymous())
        createdMode = creationMode & ~mode_t(m_engine.m_umask);
    copyOwnerAndMode(output.fd(), status, createdMode);
    copyAttributes(input.get(), output.fd(), userAttributes | accessAcl, m_parentHasDefaultAcl);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    checkMetadataResult(::futimens(output.fd(), times));
    if (const int failure = output.publish(destination.name))
        failCreating(failure, isTop);
    created(isTop);
    finishFile(written);
}

void LocalCopyEngine::Walk::copyLink(Entry source, Entry destination, const struct stat& status, bool isTop)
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

void LocalCopyEngine::Walk::copySpecial(Entry source, Entry destination, const struct stat& status,
                                        bool isTop)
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

qint64 LocalCopyEngine::Walk::copyContents(int sourceFd, int destinationFd, const struct stat& status)
{
    m_rangeRefusedForFile = false;
    if (cloneContents(sourceFd, destinationFd)) {
        struct stat cloned {};
        return ::fstat(destinationFd, &cloned) == 0 ? qint64(cloned.st_size) : qint64(status.st_size);
    }
    const bool sparse = qint64(status.st_blocks) * 512 < qint64(status.st_size);
    const qint64 reservedEnd = reserveSpace(sourceFd, destinationFd, status, sparse);
    const qint64 written = sparse ? copySparse(sourceFd, destinationFd)
                                  : copySpan(sourceFd, destinationFd, 0, LLONG_MAX, status.st_size);
    // A source that shrank meanwhile leaves blocks reserved past the copy's end: they are given back.
    if (reservedEnd > written) {
        if (::ftruncate(destinationFd, written) != 0)
            failDestination(errno);
        (void)::fallocate(destinationFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, written,
                          reservedEnd - written);
    }
    return written;
}

bool LocalCopyEngine::Walk::cloneContents(int sourceFd, int destinationFd)
{
    if (!m_engine.m_tryClone.load(std::memory_order_relaxed))
        return false;
    if (::ioctl(destinationFd, FICLONE, sourceFd) == 0)
        return true;
    // A file system that cannot clone at all is not asked again during this copy.
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == ENOSYS || errno == ENOTSUP)
        m_engine.m_tryClone.store(false, std::memory_order_relaxed);
    return false;
}

qint64 LocalCopyEngine::Walk::reserveSpace(int sourceFd, int destinationFd, const struct stat& status,
                                           bool sparse)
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
qint64 LocalCopyEngine::Walk::copySparse(int sourceFd, int destinationFd)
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

qint64 LocalCopyEngine::Walk::copySpan(int sourceFd, int destinationFd, qint64 offset, qint64 length,
                                       qint64 knownEnd)
{
    qint64 copied = 0;
    while (copied < length) {
        checkCancelled();
        const auto step = size_t(std::min<qint64>(length - copied, copyRangeChunk));
        const bool byRange =
            m_engine.m_tryCopyRange.load(std::memory_order_relaxed) && !m_rangeRefusedForFile;
        const ssize_t count = byRange ? copyChunkByRange(sourceFd, destinationFd, offset + copied, step)
                                      : copyChunkByReading(sourceFd, destinationFd, offset + copied, step);
        if (count < 0)
            continue; // copy_file_range refused: the same chunk goes by reading
        if (count == 0)
            break;
        copied += count;
        reportData(offset + copied);
        // A short chunk that reaches the size seen at the open is the end: no further call to see it.
        if (size_t(count) < step && offset + copied >= knownEnd)
            break;
    }
    return copied;
}

// Answers the bytes copied, 0 at the source's end, or -1 when copy_file_range cannot serve these files.
ssize_t LocalCopyEngine::Walk::copyChunkByRange(int sourceFd, int destinationFd, qint64 offset, size_t length)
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
            m_engine.m_tryCopyRange.store(false, std::memory_order_relaxed);
        return -1;
    }
}

ssize_t LocalCopyEngine::Walk::copyChunkByReading(int sourceFd, int destinationFd, qint64 offset,
                                                  size_t length)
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

bool LocalCopyEngine::Walk::copyAttributes(int sourceFd, int destinationFd, int which,
                                           bool parentHasDefaultAcl) const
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

void LocalCopyEngine::Walk::copyOwnerAndMode(int destinationFd, const struct stat& status,
                                             std::optional<mode_t> createdMode) const
{
    // Owners are kept where the system allows it (as root); a refusal keeps the copier's own. A change of
    // owner clears the set-ID bits, which the mode then sets again.
    if (status.st_uid != m_userId || status.st_gid != m_newItemGroup)
        (void)::fchown(destinationFd, status.st_uid, status.st_gid);
    if (createdMode != (status.st_mode & 07777))
        checkMetadataResult(::fchmod(destinationFd, status.st_mode & 07777));
}

void LocalCopyEngine::Walk::enter(const char* name)
{
    m_sourceLengths.push_back(m_sourceItem.size());
    m_destinationLengths.push_back(m_destinationItem.size());
    m_sourceItem.append('/').append(name);
    m_destinationItem.append('/').append(name);
}

void LocalCopyEngine::Walk::leave()
{
    m_sourceItem.truncate(m_sourceLengths.back());
    m_destinationItem.truncate(m_destinationLengths.back());
    m_sourceLengths.pop_back();
    m_destinationLengths.pop_back();
}

void LocalCopyEngine::Walk::created(bool isTop)
{
    if (isTop)
        m_engine.m_createdTop = true;
}

void LocalCopyEngine::Walk::startFile(const char* name)
{
    const auto* slash = std::strrchr(name, '/');
    m_currentFileName = LocalPath::fromBytes(QByteArray(slash ? slash + 1 : name));
    m_reportedOfCurrent = 0;
}

void LocalCopyEngine::Walk::finishFile(qint64 size)
{
    m_engine.reportProgress(-m_reportedOfCurrent, true, size, m_currentFileName);
    m_reportedOfCurrent = 0;
}

void LocalCopyEngine::Walk::reportData(qint64 copiedOfCurrent)
{
    m_engine.reportProgress(copiedOfCurrent - m_reportedOfCurrent, false, 0, m_currentFileName);
    m_reportedOfCurrent = copiedOfCurrent;
}

void LocalCopyEngine::Walk::checkCancelled() const
{
    m_engine.m_tasks.token().throwIfCancelled();
}

void LocalCopyEngine::Walk::failCreating(int error, bool isTop) const
{
    if (error == EEXIST && isTop)
        throw FileSystemProviderError::alreadyExists(m_engine.m_destinationPath);
    failDestination(error);
}

void LocalCopyEngine::Walk::failSource(int error) const
{
    throw posixProviderError(error, LocalPath::fromBytes(m_sourceItem));
}

void LocalCopyEngine::Walk::failDestination(int error) const
{
    throw posixProviderError(error, LocalPath::fromBytes(m_destinationItem));
}

void LocalCopyEngine::Walk::failData(int error) const
{
    if (isWriteSideError(error))
        failDestination(error);
    failSource(error);
}

void LocalCopyEngine::Walk::checkMetadataResult(int result) const
{
    // Attributes, modes and times are kept where the destination can hold them; only a failure that means
    // the copy itself is in trouble stops it.
    if (result != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO))
        failDestination(errno);
}

} // namespace Pallesk
