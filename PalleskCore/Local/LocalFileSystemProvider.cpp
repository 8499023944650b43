/*
 * Carries out file operations on local disks with POSIX and Linux calls, and turns their failures
 * into provider errors that name the path concerned. The static load functions do the blocking
 * reads, and the overrides of the same purpose wrap them in a catch that converts whatever
 * escapes. Listing, copying, deleting, trashing, reading and writing are passed on to helper
 * classes, while renames, identity checks and volume queries are worked out here. A move tries a
 * rename first and falls back to copy and delete when the volumes differ. Functions that return an
 * optional or a bool report a failed lookup as nullopt or false instead of throwing.
 */
#include "LocalFileSystemProvider.h"

#include "ChannelStream.h"
#include "DirectoryReader.h"
#include "FileTags.h"
#include "FreedesktopTrash.h"
#include "LocalCopyEngine.h"
#include "LocalFileWriter.h"
#include "LocalFolderListing.h"
#include "LocalPath.h"
#include "LocalReadStream.h"
#include "LocalTransferMeasure.h"
#include "LocalTreeRemover.h"
#include "MakeProviderError.h"
#include "ParallelTasks.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "RefusedNameCharacters.h"
#include "RenameWithoutReplacing.h"
#include "SpecialFileType.h"
#include "UniqueFd.h"

#include <QDateTime>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Pallesk {

namespace {

QDateTime dateTimeOf(const timespec& time)
{
    // Seconds are widened to 64 bits before the multiplication, and nanoseconds are cut to whole
    // milliseconds. The nanoseconds count forward even before 1970: -1 s with 250,000,000 ns gives
    // -1000 + 250 = -750 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

std::optional<QDateTime> creationDate(const QByteArray& fsPath)
{
    struct statx values {};
    // A successful call isn't enough: statx clears the bit in stx_mask when the file system keeps
    // no birth time, and the field then holds nothing usable. AT_SYMLINK_NOFOLLOW asks about a
    // link itself, matching the lstat() values the callers use.
    if (::statx(AT_FDCWD, fsPath.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &values) != 0 ||
        !(values.stx_mask & STATX_BTIME))
        return std::nullopt;
    return dateTimeOf(timespec{values.stx_btime.tv_sec, values.stx_btime.tv_nsec});
}

std::optional<QString> userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An id without an entry is no error for getpwuid_r: it returns 0 and leaves found null, so
    // both are checked. The strings of the entry lie in buffer, which is why the name is converted
    // to a QString before returning.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_name);
}

std::optional<QString> groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QString::fromLocal8Bit(found->gr_name);
}

std::optional<QString> linkDestination(const QByteArray& fsPath)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(fsPath.constData(), buffer.data(), buffer.size());
    // readlink() adds no terminator and cuts a long target silently. A length equal to the
    // buffer's may therefore be a cut one and is refused, so the longest target accepted here is
    // 4095 bytes.
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return LocalPath::fromBytes(buffer);
}

std::optional<int> entryCount(const QByteArray& fsPath)
{
    DirectoryReader reader(UniqueFd(::open(fsPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!reader.isOpen())
        return std::nullopt;
    int count = 0;
    while (reader.next())
        ++count;
    // next() ends the loop both at the end of the folder and on a read error. Without this check a
    // folder that failed halfway would be given a count that is too low.
    if (reader.error() != 0)
        return std::nullopt;
    return count;
}

// Compares whole paths, and equal ones don't count: "/d/Read" and "/d/read" give true, "/d/read"
// twice gives false.
bool differOnlyInCase(const QString& a, const QString& b)
{
    return a != b && a.toLower() == b.toLower();
}

// One same-volume move, through a hidden temporary name when only the letter case changes. Answers 0 or the
// errno of the failing step.
int renameOnVolume(const QString& sourcePath, const QString& destinationPath)
{
    const auto source = LocalPath::toBytes(sourcePath);
    const auto destination = LocalPath::toBytes(destinationPath);
    // Where letter case is ignored, the new spelling already leads to the source itself, so a
    // direct rename that refuses to replace would find its target taken. The detour through a
    // third name avoids that.
    if (!differOnlyInCase(sourcePath, destinationPath))
        return renameWithoutReplacing(source, destination);
    // The temporary name lies in the source's own folder, so the first step never leaves that
    // folder.
    const auto folder =
        ProviderPath::normalize(ProviderPath::parent(sourcePath).value_or(QStringLiteral("/")));
    const auto temporaryName =
        QStringLiteral(".pallesk-rename-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const auto temporary = LocalPath::toBytes(ProviderPath::join(folder, temporaryName));
    if (const int error = renameWithoutReplacing(source, temporary))
        return error;
    const int error = renameWithoutReplacing(temporary, destination);
    // The item must not stay under the hidden name, so it is moved back when the second step
    // fails. The result of moving back is dropped, and the caller gets the error that stopped the
    // rename.
    if (error != 0)
        (void)renameWithoutReplacing(temporary, source);
    return error;
}

// An inode number is unique only within its device, so both are needed to tell items apart. Two
// optionals of this type are equal when both are empty, so callers must check for a missing item
// themselves.
struct ItemIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool isFolder = false;

    friend bool operator==(const ItemIdentity&, const ItemIdentity&) = default;
};

// The item at path, its last component followed or not; links in the folders above it are followed.
std::optional<ItemIdentity> identityOf(const QString& path, bool followLast)
{
    struct stat status {};
    const auto bytes = LocalPath::toBytes(path);
    if ((followLast ? ::stat(bytes.constData(), &status) : ::lstat(bytes.constData(), &status)) != 0)
        return std::nullopt;
    return ItemIdentity{status.st_dev, status.st_ino, S_ISDIR(status.st_mode)};
}

// The error of a failed rename, naming the item it is about.
FileSystemProviderError renameError(int error, const QString& sourcePath, const QString& destinationPath)
{
    if (error == EEXIST || error == ENOTEMPTY)
        return FileSystemProviderError::alreadyExists(destinationPath);
    // ENOENT from a rename doesn't tell which side is missing. If the source can still be found,
    // the folder meant to receive the item is what is absent, and the error names that folder;
    // otherwise it names the source.
    if (error == ENOENT) {
        struct stat status {};
        if (::lstat(LocalPath::toBytes(sourcePath).constData(), &status) == 0)
            return FileSystemProviderError::notFound(
                ProviderPath::parent(destinationPath).value_or(QStringLiteral("/")));
    }
    return posixProviderError(error, sourcePath);
}

} // namespace

LocalFileSystemProvider::LocalFileSystemProvider(QString id) : m_id(std::move(id)) {}

std::shared_ptr<LocalFileSystemProvider> LocalFileSystemProvider::create(const QString& id)
{
    return std::make_shared<LocalFileSystemProvider>(id);
}

QString LocalFileSystemProvider::displayName() const
{
    return PlatformWords::thisComputer();
}

FileItem LocalFileSystemProvider::makeItem(const QByteArray& fsPath, const struct stat& status, QString path,
                                           QString name)
{
    const bool isLink = S_ISLNK(status.st_mode);
    bool isDirectory = S_ISDIR(status.st_mode);
    std::optional<QString> contentType = specialFileType(status.st_mode);
    if (isLink) {
        struct stat target {};
        // A link is described by its target where that can be reached: a link to a folder counts
        // as a directory, and one to a pipe gets the pipe's content type. If stat() fails, the
        // link is a non-directory.
        const bool resolves = ::stat(fsPath.constData(), &target) == 0;
        isDirectory = resolves && S_ISDIR(target.st_mode);
        contentType = resolves ? specialFileType(target.st_mode) : QStringLiteral("inode/symlink");
    }
    // Must be read before name is moved into the item below.
    const bool isHidden = name.startsWith(QLatin1Char('.'));
    std::optional<qint64> size;
    // Tests the entry's own type and not isDirectory, so a link to a folder still has a size, that
    // of the link itself, while a real folder has none.
    if (!S_ISDIR(status.st_mode))
        size = qint64(status.st_size);
    auto tags = FileTags::tagsOfLocalFile(fsPath);
    return FileItem(std::move(path), std::move(name), isDirectory, false, isLink, isHidden, size,
                    dateTimeOf(status.st_mtim), std::move(contentType), std::move(tags), std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt);
}

QList<FileItem> LocalFileSystemProvider::loadFolderContents(const QString& path)
{
    // The path as passed is used for opening the folder and for errors, the normalized one as the
    // prefix of the items' paths.
    return LocalFolderListing::list(path, ProviderPath::normalize(path));
}

FileItem LocalFileSystemProvider::loadItem(const QString& path)
{
    const auto fsPath = LocalPath::toBytes(path);
    struct stat status {};
    // lstat() lets a link that leads nowhere load as an item instead of failing as not found.
    if (::lstat(fsPath.constData(), &status) != 0)
        throw posixProviderError(errno, path);
    const auto canonical = ProviderPath::normalize(path);
    return makeItem(fsPath, status, canonical, ProviderPath::lastComponent(canonical));
}

FileDetails LocalFileSystemProvider::loadDetails(const QString& path)
{
    const auto canonical = ProviderPath::normalize(path);
    const auto fsPath = LocalPath::toBytes(canonical);
    struct stat status {};
    if (::lstat(fsPath.constData(), &status) != 0)
        throw posixProviderError(errno, path);
    FileDetails details;
    details.item = makeItem(fsPath, status, canonical, ProviderPath::lastComponent(canonical));
    details.createdAt = creationDate(fsPath);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
    // mode of 0100644 becomes 0644.
    details.permissions = FilePermissions{quint16(status.st_mode & 07777)};
    details.ownerName = userName(status.st_uid);
    details.groupName = groupName(status.st_gid);
    if (details.item.isSymbolicLink)
        details.symbolicLinkDestination = linkDestination(fsPath);
    // The count opens the path with links followed. A folder that may not be read just has no
    // count, and the other details are still returned.
    if (details.item.isFolder())
        details.itemCount = entryCount(fsPath);
    return details;
}

QList<FileItem> LocalFileSystemProvider::contentsOfFolder(const QString& path)
{
    try {
        return loadFolderContents(path);
    } catch (...) {
        // Only the path is passed, so the call has to stay inside the handler, where the current
        // exception is still available. The other wrappers below work the same way.
        rethrowAsProviderError(path);
    }
}

FileItem LocalFileSystemProvider::item(const QString& path)
{
    try {
        return loadItem(path);
    } catch (...) {
        rethrowAsProviderError(path);
    }
}

FileDetails LocalFileSystemProvider::details(const QString& path)
{
    try {
        return loadDetails(path);
    } catch (...) {
        rethrowAsProviderError(path);
    }
}

void LocalFileSystemProvider::createFolder(const QString& path)
{
    // The process's umask takes bits away from 0777: with 022 the folder gets 0755. Just the last
    // component is made, and an existing item with the name makes the call fail.
    if (::mkdir(LocalPath::toBytes(path).constData(), 0777) != 0)
        throw posixProviderError(errno, path);
}

void LocalFileSystemProvider::createEmptyFile(const QString& path)
{
    // O_EXCL fails on any item with the name, a dangling link included.
    UniqueFd fd(::open(LocalPath::toBytes(path).constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd)
        throw posixProviderError(errno, path);
    // Closed by hand because an error that shows up at closing would go unreported if left to the
    // destructor.
    if (const int error = fd.close())
        throw posixProviderError(error, path);
}

void LocalFileSystemProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                       const CopyProgressCallback& progress)
{
    try {
        LocalCopyEngine(sourcePath, destinationPath, progress).run();
    } catch (...) {
        rethrowAsProviderError(sourcePath);
    }
}

void LocalFileSystemProvider::renameItem(const QString& sourcePath, const QString& destinationPath)
{
    if (const int error = renameOnVolume(sourcePath, destinationPath))
        throw renameError(error, sourcePath, destinationPath);
}

void LocalFileSystemProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                       const CopyProgressCallback& progress)
{
    // The destination usually doesn't exist yet, so the volume is asked of the folder that will
    // hold it.
    const auto parent = ProviderPath::parent(destinationPath).value_or(QStringLiteral("/"));
    if (!areOnDifferentVolumes(sourcePath, parent)) {
        const int error = renameOnVolume(sourcePath, destinationPath);
        if (error == 0)
            return;
        // Bind mounts refuse renames across them even on one device: those moves copy and delete too.
        if (error != EXDEV)
            throw renameError(error, sourcePath, destinationPath);
    }
    // The order protects the source: a failed or cancelled copy throws before deleteItem() is
    // reached. If the deletion fails, the finished copy stays at the destination.
    copyItem(sourcePath, destinationPath, progress);
    deleteItem(sourcePath);
}

bool LocalFileSystemProvider::areOnDifferentVolumes(const QString& path, const QString& otherPath)
{
    struct stat first {};
    struct stat second {};
    // The moved item is looked at without following it, since a link is moved as a link, but the
    // folder is followed, since the item lands where it leads. A failed lookup answers false, so
    // moveItem() goes on to the rename, whose errno then explains the problem.
    if (::lstat(LocalPath::toBytes(path).constData(), &first) != 0 ||
        ::stat(LocalPath::toBytes(otherPath).constData(), &second) != 0)
        return false;
    return first.st_dev != second.st_dev;
}

bool LocalFileSystemProvider::isSameItem(const QString& path, const QString& otherPath)
{
    const auto first = ProviderPath::normalize(path);
    const auto second = ProviderPath::normalize(otherPath);
    if (first == second)
        return true;
    const auto identity = identityOf(first, false);
    // A missing first item ends the check here. A missing second one compares unequal to a found
    // identity, so items that don't exist are the same only if their normalized paths are equal.
    if (!identity || identity != identityOf(second, false))
        return false;
    // Folders have one name; another file of the same inode may be a further hard link.
    if (identity->isFolder)
        return true;
    const auto folderOf = [](const QString& item) {
        return ProviderPath::parent(item).value_or(QStringLiteral("/"));
    };
    // With "/l" linking to "/a", "/l/x" and "/a/x" are the same item: equal names in one folder.
    // Hard links "/a/x" and "/a/y" share an inode but differ in name, so they are two items.
    return ProviderPath::lastComponent(first) == ProviderPath::lastComponent(second) &&
           identityOf(folderOf(first), true) == identityOf(folderOf(second), true);
}

TransferMeasure LocalFileSystemProvider::measureForTransfer(const QString& path)
{
    return LocalTransferMeasure::measure(ProviderPath::normalize(path));
}

QString LocalFileSystemProvider::moveToTrash(const QString& path)
{
    try {
        return FreedesktopTrash::moveToTrash(path);
    } catch (...) {
        rethrowAsProviderError(path);
    }
}

void LocalFileSystemProvider::deleteItem(const QString& path)
{
    if (const int error = LocalTreeRemover::remove(LocalPath::toBytes(ProviderPath::normalize(path))))
        throw posixProviderError(error, path);
}

FileChunkStream LocalFileSystemProvider::readContents(const QString& path)
{
    try {
        return LocalReadStream::open(path);
    } catch (...) {
        rethrowAsProviderError(path);
    }
}

FileWriterPtr LocalFileSystemProvider::makeWriter(const QString& path)
{
    try {
        // Creating the writer already opens its file, so a missing folder or a refusal is reported
        // here and not at the first write.
        return LocalFileWriter::create(path);
    } catch (...) {
        rethrowAsProviderError(path);
    }
}

std::optional<qint64> LocalFileSystemProvider::availableCapacity(const QString& path)
{
    struct statvfs values {};
    if (::statvfs(LocalPath::toBytes(path).constData(), &values) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize, and leaves out
    // those reserved for root. For example, 1000 blocks of 4096 bytes give 4,096,000. Both are
    // widened before multiplying.
    return qint64(values.f_bavail) * qint64(values.f_frsize);
}

bool LocalFileSystemProvider::isReadOnly(const QString& path)
{
    struct statvfs values {};
    // A volume that can't be queried counts as writable here, so a false answer doesn't promise
    // that a write will succeed.
    return ::statvfs(LocalPath::toBytes(path).constData(), &values) == 0 && (values.f_flag & ST_RDONLY);
}

QString LocalFileSystemProvider::refusedNameCharacters(const QString& folderPath)
{
    return RefusedNameCharacters::ofFolder(folderPath);
}

std::optional<QUrl> LocalFileSystemProvider::url(const QString& path) const
{
    if (!LocalPath::hasEscapedBytes(path))
        return QUrl::fromLocalFile(path);
    // Bytes that are not UTF-8 stay percent-encoded, so the URL names the same file.
    return QUrl::fromEncoded("file://" + LocalPath::toBytes(path).toPercentEncoding("/"));
}

size_t LocalFileSystemProvider::simultaneousStreams() const
{
    return ParallelTasks::threadsForDiskWork();
}

FileItemBatchStream LocalFileSystemProvider::searchItems(const QString& folderPath)
{
    // The work captures a copy of folderPath and not the provider, so it depends on neither the
    // caller's string nor this object while the stream runs.
    return ChannelStream<QList<FileItem>>::start(
        searchBatchesAhead, [folderPath](ChannelSink<QList<FileItem>>& sink) {
            const auto list = [](const QString& folder) {
                try {
                    return loadFolderContents(folder);
                } catch (...) {
                    // Errors name the folder being listed at that moment, which may lie deep below
                    // the one where the search began.
                    rethrowAsProviderError(folder);
                }
            };
            walkItems(folderPath, list, [&sink](QList<FileItem> batch) { sink.yield(std::move(batch)); });
        });
}

} // namespace Pallesk
