/*
 * Streams an archive once and writes the chosen item to disk through folder descriptors. The pass
 * picks the wanted members, turns each path into components below the local path, and hands each
 * to the routine for its kind, which works relative to an open parent folder. All of them share
 * one record of open folders, names made, files finished and folder attributes still to set. Those
 * attributes wait until the pass ends, since writing into a folder changes its date. A failure in
 * either stage closes the descriptors and then removes the tree, provided this run made it.
 */
#include "ArchiveExporter.h"

#include "ArchiveError.h"
#include "ArchiveOrigin.h"
#include "CancellationToken.h"
#include "FileSystemProviderError.h"
#include "LocalPath.h"
#include "LocalTreeRemover.h"
#include "ProviderPath.h"

#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Owns one descriptor and closes it on destruction; -1 stands for none. Declaring the move
// operations removes copying, so two objects can't close the same number.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The source is left at -1, so its destructor closes nothing.
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        // Without this check, a self-move would close the descriptor and then keep its number.
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Callers pass errno as an argument, or a copy saved earlier, because building the message may
// itself change errno. Errors without a case of their own carry the system's text.
[[noreturn]] void throwFileError(const QString& path, int error)
{
    if (error == EACCES || error == EPERM)
        throw FileSystemProviderError::permissionDenied(path);
    if (error == EROFS)
        throw FileSystemProviderError::readOnlyDisk(path);
    if (error == EEXIST)
        throw FileSystemProviderError::alreadyExists(path);
    throw FileSystemProviderError::operationFailed(path, reasonOf(error) + u'.');
}

[[noreturn]] void throwBelowLink(const QString& memberPath)
{
    throw ArchiveError::toolFailed(QStringLiteral("“") + memberPath +
                                   QStringLiteral("” lies below a symbolic link or a file in the archive, so "
                                                  "it wasn’t written."));
}

// Sets only the modification date, and does nothing when the archive gives none. The result of
// futimens is not looked at, so a file system that refuses the date doesn't fail the export.
void setTimes(int fd, const std::optional<QDateTime>& modifiedAt)
{
    if (!modifiedAt)
        return;
    const qint64 milliseconds = modifiedAt->toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access date as it is; tv_sec is then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    // Splits milliseconds into whole seconds and nanoseconds: 1500 gives 1 second and 500000000
    // nanoseconds.
    times[1].tv_sec = static_cast<time_t>(milliseconds / 1000);
    times[1].tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000);
    ::futimens(fd, times);
}

} // namespace

// The folders of the export, each kept open by its path relative to localPath ("" is localPath itself),
// and what the export made.
struct ArchiveExporter::Folders {
    // The map owns the descriptors, so erasing an entry closes its folder.
    std::unordered_map<QString, FileDescriptor> open;
    static constexpr qsizetype maximumOpen = 256;
    // Relative paths of the files and links made here. A name that already exists may be unlinked
    // only if it is in this set; an item exported by itself is stored as "".
    QSet<QString> madeEntries;
    // The regular files written, which later hard-link members may link to.
    QSet<QString> writtenFiles;
    // A folder's mode and date, held back until its contents exist. Mode 0 means the mode stays as
    // mkdir left it; exportedMode can't return 0, because it always adds 0600.
    struct Pending {
        QString relativePath;
        quint16 mode;
        std::optional<QDateTime> modifiedAt;
    };
    // In archive order. Folders made only because a member lies below them get no entry, so they
    // keep the mode and date they were created with.
    QList<Pending> folderAttributes;
};

ArchiveExporter::ArchiveExporter(QString archivePath, std::optional<QString> passphrase,
                                 std::shared_ptr<const ArchiveIndex> index, FileItem item, QString localPath,
                                 CopyProgressCallback progress)
    : m_archivePath(std::move(archivePath)), m_passphrase(std::move(passphrase)), m_index(std::move(index)),
      m_item(std::move(item)), m_localPath(std::move(localPath)), m_progress(std::move(progress)),
      m_folders(std::make_unique<Folders>())
{}

// Defined here because unique_ptr needs the complete Folders type to destroy it, and the header
// only declares that type.
ArchiveExporter::~ArchiveExporter() = default;

std::optional<quint16> ArchiveExporter::exportedMode(quint16 archiveMode, bool isFolder)
{
    // Zero permission bits count as not given, so callers leave the mode from creation alone.
    if ((archiveMode & 0777) == 0)
        return std::nullopt;
    // Keeps the permission and sticky bits, which drops set-user-ID and set-group-ID, then adds
    // owner read and write. A file's 04555 becomes 0755, and a folder's 0644 becomes 0744 with the
    // owner's search bit below.
    quint16 mode = static_cast<quint16>((archiveMode & 01777) | 0600);
    if (isFolder)
        mode |= 0100;
    return mode;
}

void ArchiveExporter::run()
{
    try {
        exportPass();
        applyFolderAttributes();
    } catch (...) {
        m_folders->open.clear();
        // Still false when localPath couldn't be created, for example because something was
        // already there, so that existing item is left in place.
        if (m_madeLocalPath)
            LocalTreeRemover::removeOwnTree(LocalPath::toBytes(m_localPath));
        throw;
    }
    m_folders->open.clear();
    ArchiveOrigin::apply(m_archivePath, m_localPath);
}

void ArchiveExporter::exportPass()
{
    // Drops the leading slash, since entry paths have none. The archive's root "/" becomes "",
    // which matches every entry.
    const QString sought = m_item.path.mid(1);
    const bool isFolder = m_item.isDirectory;
    const QByteArray local = LocalPath::toBytes(m_localPath);
    if (isFolder) {
        if (::mkdir(local.constData(), 0777) != 0)
            throwFileError(m_localPath, errno);
        // Set before the open below, so that a folder which was made but can't be opened is still
        // removed.
        m_madeLocalPath = true;
        const int fd = ::open(local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throwFileError(m_localPath, errno);
        // Every later openFolder call starts from this "" entry.
        m_folders->open.emplace(QString(), FileDescriptor(fd));
    }
    auto reader = ArchiveReader::open(m_archivePath, m_passphrase);
    while (auto entry = reader->nextEntry()) {
        checkCancelled();
        QStringList relative;
        if (entry->path == sought) {
            // The item itself.
        } else if (isFolder && (sought.isEmpty() || entry->path.startsWith(sought + u'/'))) {
            // With "docs" sought, "docs/a/b.txt" is cut after 5 characters and gives "a" and
            // "b.txt". The slash in the test above keeps "docs2/x" out.
            relative = entry->path.mid(sought.isEmpty() ? 0 : sought.size() + 1).split(u'/');
        } else {
            continue;
        }
        const auto* chosen = m_index->member(u'/' + entry->path);
        // Paths can repeat, so the ordinal decides: if the index chose ordinal 9 for a path, the
        // member with ordinal 3 is skipped here.
        if (!chosen || chosen->ordinal != entry->ordinal)
            continue;
        writeMember(*reader, *entry, relative);
        // A file or link is a single member, so the rest of the archive needn't be read.
        if (!isFolder)
            return;
    }
}

void ArchiveExporter::writeMember(ArchiveReader& reader, const ArchiveReader::Entry& entry,
                                  const QStringList& relative)
{
    using Kind = ArchiveReader::Entry::Kind;
    // No components means the entry is the item itself. If it is a folder, exportPass has already
    // made it, and only its attributes remain to be noted.
    if (relative.isEmpty()) {
        if (entry.kind == Kind::directory) {
            if (const auto mode = exportedMode(entry.mode, true))
                m_folders->folderAttributes.append({QString(), *mode, entry.modifiedAt});
            else if (entry.modifiedAt)
                m_folders->folderAttributes.append({QString(), 0, entry.modifiedAt});
            return;
        }
        // A file or link exported by itself: localPath is its target, in the folder that holds it.
        const auto slash = m_localPath.lastIndexOf(u'/');
        // For "/a.txt" the slash is at 0 and the parent is "/"; for "/home/a.txt" it is "/home".
        // This folder lies outside the archive's contents, so it is opened without O_NOFOLLOW and
        // may be reached through a link.
        const QString parent = slash <= 0 ? QStringLiteral("/") : m_localPath.left(slash);
        FileDescriptor parentFd(
            ::open(LocalPath::toBytes(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parentFd.get() < 0)
            throwFileError(parent, errno);
        const QString name = m_localPath.mid(slash + 1);
        if (entry.kind == Kind::symbolicLink)
            makeLink(entry, parentFd.get(), name, QString());
        else
            writeFile(reader, entry, parentFd.get(), name, QString());
        return;
    }
    const QStringList folders = relative.mid(0, relative.size() - 1);
    const int folderFd = openFolder(folders, entry.path);
    const QString name = relative.last();
    const QString relativePath = relative.join(u'/');
    switch (entry.kind) {
    case Kind::directory:
        // Makes the folder even if no member lies below it; when an earlier member already caused
        // it to be made, this finds it.
        openFolder(relative, entry.path);
        m_folders->folderAttributes.append(
            {relativePath, exportedMode(entry.mode, true).value_or(0), entry.modifiedAt});
        break;
    case Kind::symbolicLink:
        makeLink(entry, folderFd, name, relativePath);
        break;
    case Kind::file:
        // A hard link that can't refer to a file written here falls back to being written as data.
        if (!linkToWrittenMember(entry, folderFd, name, relativePath))
            writeFile(reader, entry, folderFd, name, relativePath);
        break;
    }
}

// Walks down one component at a time, reusing open folders and adding new ones to the map. The
// returned descriptor belongs to the map, so callers must not close it. Without create, a missing
// folder is an error.
int ArchiveExporter::openFolder(const QStringList& components, const QString& memberPath, bool create)
{
    // Every folder is reached from its parent's descriptor and never through a link. Descriptors stay open
    // for the folders in use; past a bound all but localPath's are closed and opened again when needed.
    if (m_folders->open.size() > Folders::maximumOpen) {
        // Taken out before the clear, which would otherwise close localPath's own descriptor along
        // with the rest.
        FileDescriptor root = std::move(m_folders->open[QString()]);
        m_folders->open.clear();
        m_folders->open.emplace(QString(), std::move(root));
    }
    QString key;
    int folderFd = m_folders->open.at(QString()).get();
    for (const auto& component : components) {
        const QString next = key.isEmpty() ? component : key + u'/' + component;
        if (const auto found = m_folders->open.find(next); found != m_folders->open.end()) {
            folderFd = found->second.get();
            key = next;
            continue;
        }
        const QByteArray bytes = LocalPath::toBytes(component);
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(folderFd, bytes.constData(), flags);
        if (fd < 0 && errno == ENOENT && create) {
            // EEXIST is let through, because the open that follows decides whether what is there
            // is a real folder.
            if (::mkdirat(folderFd, bytes.constData(), 0777) != 0 && errno != EEXIST)
                throwFileError(m_localPath + u'/' + next, errno);
            fd = ::openat(folderFd, bytes.constData(), flags);
        }
        if (fd < 0) {
            // With these flags, a symbolic link or a plain file in a folder's place fails with one
            // of these two errors.
            if (errno == ELOOP || errno == ENOTDIR)
                throwBelowLink(memberPath);
            throwFileError(m_localPath + u'/' + next, errno);
        }
        m_folders->open.emplace(next, FileDescriptor(fd));
        folderFd = fd;
        key = next;
    }
    return folderFd;
}

void ArchiveExporter::makeLink(const ArchiveReader::Entry& entry, int folderFd, const QString& name,
                               const QString& relativePath)
{
    const QByteArray component = LocalPath::toBytes(name);
    // The destination is stored as text and never resolved here, so it may point anywhere or at
    // nothing.
    const QByteArray destination = entry.linkDestination ? entry.linkDestination->toUtf8() : QByteArray();
    if (::symlinkat(destination.constData(), folderFd, component.constData()) != 0) {
        // Saved at once, because the calls in the condition below can overwrite errno.
        const int error = errno;
        if (error != EEXIST || !m_folders->madeEntries.contains(relativePath) ||
            ::unlinkat(folderFd, component.constData(), 0) != 0 ||
            ::symlinkat(destination.constData(), folderFd, component.constData()) != 0)
            throwFileError(relativePath.isEmpty() ? m_localPath : m_localPath + u'/' + relativePath, error);
    }
    m_folders->madeEntries.insert(relativePath);
    if (relativePath.isEmpty())
        m_madeLocalPath = true;
}

bool ArchiveExporter::linkToWrittenMember(const ArchiveReader::Entry& entry, int folderFd,
                                          const QString& name, const QString& relativePath)
{
    // A hard link to a member this export wrote becomes a hard link to that file, inside the export; to
    // anything else it is written as the data its header gives.
    if (!entry.hardLinkTarget)
        return false;
    const QString sought = m_item.path.mid(1);
    const QString& target = *entry.hardLinkTarget;
    if (!sought.isEmpty() && !target.startsWith(sought + u'/'))
        return false;
    // With "docs" sought, the target "docs/a.txt" becomes "a.txt", the form in which writtenFiles
    // holds its paths.
    const QString targetRelative = sought.isEmpty() ? target : target.mid(sought.size() + 1);
    if (!m_folders->writtenFiles.contains(targetRelative))
        return false;
    QStringList components = targetRelative.split(u'/');
    const QByteArray targetName = LocalPath::toBytes(components.takeLast());
    // Looked up without create, since the folder of a written file already exists.
    const int targetFolderFd = openFolder(components, entry.path, false);
    const QByteArray component = LocalPath::toBytes(name);
    if (::linkat(targetFolderFd, targetName.constData(), folderFd, component.constData(), 0) != 0) {
        const int error = errno;
        if (error != EEXIST || !m_folders->madeEntries.contains(relativePath) ||
            ::unlinkat(folderFd, component.constData(), 0) != 0 ||
            ::linkat(targetFolderFd, targetName.constData(), folderFd, component.constData(), 0) != 0)
            throwFileError(m_localPath + u'/' + relativePath, error);
    }
    m_folders->madeEntries.insert(relativePath);
    m_done.currentFileName = name;
    // Counts as a file, but copiedBytes stays as it is because no data was written.
    m_done.copiedFiles += 1;
    if (m_progress)
        m_progress(m_done);
    return true;
}

void ArchiveExporter::writeFile(ArchiveReader& reader, const ArchiveReader::Entry& entry, int folderFd,
                                const QString& name, const QString& relativePath)
{
    const QString targetPath = relativePath.isEmpty() ? m_localPath : m_localPath + u'/' + relativePath;
    const QByteArray component = LocalPath::toBytes(name);
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor file(::openat(folderFd, component.constData(), flags, 0666));
    if (file.get() < 0) {
        const int error = errno;
        if (error != EEXIST || !m_folders->madeEntries.contains(relativePath) ||
            ::unlinkat(folderFd, component.constData(), 0) != 0)
            throwFileError(targetPath, error);
        // The old name was unlinked rather than truncated, so other hard links to that file keep
        // their data. O_EXCL still applies, so a name that has reappeared in between fails.
        file = FileDescriptor(::openat(folderFd, component.constData(), flags, 0666));
        if (file.get() < 0)
            throwFileError(targetPath, errno);
    }
    m_folders->madeEntries.insert(relativePath);
    // Set only after the file was created here, so a file that was already at localPath is never
    // removed in the clean-up.
    if (relativePath.isEmpty())
        m_madeLocalPath = true;
    // Taken from the archive's path, because the local name of an item exported by itself may
    // differ.
    m_done.currentFileName = ProviderPath::lastComponent(u'/' + entry.path);
    for (;;) {
        checkCancelled();
        const QByteArray chunk = reader.readChunk();
        if (chunk.isEmpty())
            break;
        qsizetype written = 0;
        // write may take only part of a chunk: if 40000 of 65536 bytes go out, the next turn
        // starts at offset 40000 with 25536 left. An interrupted call is repeated.
        while (written < chunk.size()) {
            const ssize_t count =
                ::write(file.get(), chunk.constData() + written, static_cast<size_t>(chunk.size() - written));
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                throwFileError(targetPath, errno);
            }
            written += count;
        }
        m_done.copiedBytes += chunk.size();
        if (m_progress)
            m_progress(m_done);
    }
    // fchmod isn't subject to the umask, unlike the 0666 given at creation.
    if (const auto mode = exportedMode(entry.mode, false))
        ::fchmod(file.get(), *mode);
    // Comes after the last write, which would otherwise replace the date with the current time.
    setTimes(file.get(), entry.modifiedAt);
    // Recorded only once the data is complete, so no hard link is made to a partly written file.
    m_folders->writtenFiles.insert(relativePath);
    m_done.copiedFiles += 1;
    if (m_progress)
        m_progress(m_done);
}

void ArchiveExporter::applyFolderAttributes()
{
    // Last member first, so that a folder's date is set after everything inside it was made.
    for (auto it = m_folders->folderAttributes.crbegin(); it != m_folders->folderAttributes.crend(); ++it) {
        checkCancelled();
        const QStringList components =
            it->relativePath.isEmpty() ? QStringList() : it->relativePath.split(u'/');
        // Opens again any folder that was closed at the bound. With create off, a folder that has
        // since vanished fails the export instead of coming back empty.
        const int fd = openFolder(components, it->relativePath, false);
        if (it->mode != 0 && ::fchmod(fd, it->mode) != 0)
            throwFileError(it->relativePath.isEmpty() ? m_localPath : m_localPath + u'/' + it->relativePath,
                           errno);
        setTimes(fd, it->modifiedAt);
    }
}

} // namespace Pallesk
