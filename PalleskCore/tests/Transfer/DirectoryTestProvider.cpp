/*
 * Serves a file provider's operations from a real folder on disk, so transfers can be run against
 * true file system behaviour while tests inject failures and count calls. Provider paths are
 * turned into disk paths by local(), and failed system calls become provider errors through
 * throwErrno(). Most operations first pass checkFault(), which shares a mutex-guarded counter
 * table and fault callback with setFault() and count(). Reads and writes are handed out as stream
 * objects that call back into the provider for each chunk, so the provider must outlive them.
 */
#include "DirectoryTestProvider.h"

#include "CancellationToken.h"
#include "FileSystemProviderError.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {
// Must be called before anything else can overwrite errno, which it copies first. ENOTDIR counts
// as not found because a parent that is a plain file means the path cannot exist.
[[noreturn]] void throwErrno(const QString& path)
{
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        throw FileSystemProviderError::notFound(path);
    if (error == EEXIST || error == ENOTEMPTY)
        throw FileSystemProviderError::alreadyExists(path);
    if (error == EACCES || error == EPERM)
        throw FileSystemProviderError::permissionDenied(path);
    throw FileSystemProviderError::operationFailed(path, QString::fromLocal8Bit(strerror(error)));
}

// Deletes depth first, since rmdir only accepts an empty folder. Failures are ignored, including a
// path that does not exist.
void removeTree(const QByteArray& path)
{
    struct stat info {};
    // lstat keeps a symbolic link from being followed: a link to a folder is unlinked itself and
    // the folder's contents stay.
    if (lstat(path.constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        if (DIR* dir = opendir(path.constData())) {
            while (dirent* entry = readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..")
                    removeTree(path + "/" + name);
            }
            closedir(dir);
        }
        rmdir(path.constData());
    } else {
        unlink(path.constData());
    }
}

// Owns the descriptor it is given and closes it on destruction, whether or not the stream was read
// to the end.
class ChunkReader final : public PullStream<QByteArray> {
public:
    ChunkReader(int fd, qint64 chunkSize, std::function<void()> beforeChunk)
        : m_fd(fd), m_chunkSize(chunkSize), m_beforeChunk(std::move(beforeChunk))
    {}
    ~ChunkReader() override { ::close(m_fd); }

    std::optional<QByteArray> next() override
    {
        checkCancelled();
        m_beforeChunk();
        QByteArray chunk(m_chunkSize, Qt::Uninitialized);
        qint64 filled = 0;
        // One read may return less than asked, so the loop fills the chunk until it is full or the
        // file ends. With a chunk size of 4, a 10-byte file yields 4, 4 and 2 bytes, and the
        // fourth call finds nothing and returns nullopt.
        while (filled < m_chunkSize) {
            const auto got = ::read(m_fd, chunk.data() + filled, size_t(m_chunkSize - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw FileSystemProviderError::operationFailed({}, QString::fromLocal8Bit(strerror(errno)));
            if (got == 0)
                break;
            filled += got;
        }
        if (filled == 0)
            return std::nullopt;
        chunk.resize(filled);
        return chunk;
    }

private:
    int m_fd;
    qint64 m_chunkSize;
    std::function<void()> m_beforeChunk;
};

// Writes to a hidden temporary file and renames it over the target in finish(), so the target
// never shows partial content. Unless finish() succeeds, cancel() or the destructor removes the
// temporary file.
class TemporaryFileWriter final : public FileWriter {
public:
    TemporaryFileWriter(DirectoryTestProvider& provider, QString path)
        : m_provider(provider), m_path(std::move(path))
    {
        // The temporary file sits beside the target because rename cannot move a file across file
        // systems.
        const auto folder = ProviderPath::parent(m_path).value_or(QStringLiteral("/"));
        m_temporary = ProviderPath::join(folder, QStringLiteral(".writing-") +
                                                     QUuid::createUuid().toString(QUuid::Id128));
        m_fd =
            ::open(m_provider.local(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Throwing here means the destructor does not run, so a writer that failed to open is not
        // noted as cancelled. The error names the target, not the temporary file.
        if (m_fd < 0)
            throwErrno(m_path);
    }
    ~TemporaryFileWriter() override { cancel(); }

    void write(const QByteArray& chunk) override
    {
        m_provider.checkFault(DirectoryTestProvider::Operation::write, m_path);
        qint64 written = 0;
        while (written < chunk.size()) {
            const auto put = ::write(m_fd, chunk.constData() + written, size_t(chunk.size() - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throwErrno(m_path);
            written += put;
        }
    }

    void finish() override
    {
        m_provider.checkFault(DirectoryTestProvider::Operation::finish, m_path);
        if (::close(m_fd) != 0) {
            // The descriptor is cleared even when close fails, so that the later cancel() does not
            // close a number that may already belong to another file.
            m_fd = -1;
            throwErrno(m_path);
        }
        m_fd = -1;
        if (::rename(m_provider.local(m_temporary).constData(), m_provider.local(m_path).constData()) != 0)
            throwErrno(m_path);
        // Set only after the rename, so a failure at any earlier step leaves cancel() with cleanup
        // to do.
        m_done = true;
    }

    void cancel() noexcept override
    {
        if (m_done)
            return;
        // Makes repeated calls harmless: an explicit cancel() followed by the destructor notes one
        // cancelled writer, not two.
        m_done = true;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        ::unlink(m_provider.local(m_temporary).constData());
        m_provider.noteCancelledWriter();
    }

private:
    DirectoryTestProvider& m_provider;
    QString m_path;
    QString m_temporary;
    int m_fd = -1;
    bool m_done = false;
};
} // namespace

DirectoryTestProvider::DirectoryTestProvider(QString id, QString rootFolder, bool isLocal, qint64 chunkSize)
    : m_id(std::move(id)), m_rootFolder(std::move(rootFolder)), m_isLocal(isLocal), m_chunkSize(chunkSize)
{}

QByteArray DirectoryTestProvider::local(const QString& path) const
{
    // The root is joined without a separator, so the normalized path has to bring its own leading
    // slash.
    return LocalPath::toBytes(m_rootFolder + ProviderPath::normalize(path));
}

// An empty function turns fault injection off.
void DirectoryTestProvider::setFault(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_fault = std::move(fault);
}

int DirectoryTestProvider::count(Operation operation) const
{
    std::lock_guard lock(m_mutex);
    return m_counts.value(int(operation));
}

// Counts the call before running the fault, so attempts that the fault makes fail are counted too.
void DirectoryTestProvider::checkFault(Operation operation, const QString& path)
{
    Fault fault;
    {
        std::lock_guard lock(m_mutex);
        m_counts[int(operation)] += 1;
        // The callback is copied under the lock and run after it is released, so a fault can call
        // count() or setFault() without blocking on its own thread's lock.
        fault = m_fault;
    }
    if (fault)
        fault(operation, path);
}

FileItem DirectoryTestProvider::item(const QString& path)
{
    checkFault(Operation::item, path);
    struct stat link {};
    if (lstat(local(path).constData(), &link) != 0)
        throwErrno(path);
    // Type and size come from the link's target, while the modification time comes from the link
    // itself. A broken link falls back to its own data, so it is listed as a non-folder instead of
    // raising an error.
    struct stat target = link;
    const bool isLink = S_ISLNK(link.st_mode);
    if (isLink && stat(local(path).constData(), &target) != 0)
        target = link;
    const auto name = ProviderPath::lastComponent(path);
    const bool isDirectory = S_ISDIR(target.st_mode);
    const auto modifiedAt = QDateTime::fromMSecsSinceEpoch(
        qint64(link.st_mtim.tv_sec) * 1000 + link.st_mtim.tv_nsec / 1000000, QTimeZone::utc());
    return FileItem(ProviderPath::normalize(path), name, isDirectory, false, isLink,
                    name.startsWith(QLatin1Char('.')),
                    isDirectory ? std::nullopt : std::optional<qint64>(target.st_size), modifiedAt,
                    std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

QList<FileItem> DirectoryTestProvider::contentsOfFolder(const QString& path)
{
    checkFault(Operation::list, path);
    DIR* dir = opendir(local(path).constData());
    if (!dir)
        throwErrno(path);
    QList<FileItem> items;
    QStringList names;
    while (dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(LocalPath::fromBytes(name));
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes listings repeatable.
    names.sort();
    for (const auto& name : names)
        items.append(item(ProviderPath::join(path, name)));
    return items;
}

FileDetails DirectoryTestProvider::details(const QString& path)
{
    FileDetails details;
    details.item = item(path);
    return details;
}

void DirectoryTestProvider::createFolder(const QString& path)
{
    checkFault(Operation::createFolder, path);
    if (mkdir(local(path).constData(), 0755) != 0)
        throwErrno(path);
}

// Recreates links instead of following them, and recurses through contentsOfFolder(), so list and
// item faults also strike during a copy. The done totals are shared across the whole tree; only
// regular files add to them.
void DirectoryTestProvider::copyTree(const QString& sourcePath, const QString& destinationPath,
                                     CopyProgress& done, const CopyProgressCallback& progress)
{
    checkCancelled();
    struct stat info {};
    if (lstat(local(sourcePath).constData(), &info) != 0)
        throwErrno(sourcePath);
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const auto length = readlink(local(sourcePath).constData(), target.data(), target.size());
        // readlink does not write a terminating zero, so left() cuts the buffer to the returned
        // length and supplies one.
        if (length < 0 || symlink(target.left(length).constData(), local(destinationPath).constData()) != 0)
            throwErrno(destinationPath);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        if (mkdir(local(destinationPath).constData(), 0755) != 0)
            throwErrno(destinationPath);
        for (const auto& child : contentsOfFolder(sourcePath))
            copyTree(child.path, ProviderPath::join(destinationPath, child.name), done, progress);
        return;
    }
    const int in = ::open(local(sourcePath).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throwErrno(sourcePath);
    const int out = ::open(local(destinationPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        throwErrno(destinationPath);
    }
    char buffer[65536];
    qint64 got = 0;
    while ((got = ::read(in, buffer, sizeof buffer)) > 0) {
        [[maybe_unused]] const auto put = ::write(out, buffer, size_t(got));
        // Bytes are a running total: a 100000-byte file read in full buffers reports 65536, then
        // 100000, before the file itself is counted.
        done.copiedBytes += got;
        progress(done);
    }
    ::close(in);
    ::close(out);
    done.copiedFiles += 1;
    done.currentFileName = ProviderPath::lastComponent(sourcePath);
    progress(done);
}

void DirectoryTestProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                     const CopyProgressCallback& progress)
{
    checkFault(Operation::copy, destinationPath);
    struct stat info {};
    // lstat also treats a broken link at the destination as taken.
    if (lstat(local(destinationPath).constData(), &info) == 0)
        throw FileSystemProviderError::alreadyExists(destinationPath);
    CopyProgress done;
    copyTree(sourcePath, destinationPath, done, progress);
}

void DirectoryTestProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                     const CopyProgressCallback& progress)
{
    checkFault(Operation::move, destinationPath);
    // RENAME_NOREPLACE makes the existence check and the move one atomic step; an occupied
    // destination gives EEXIST, which throwErrno() reports as already existing.
    if (renameat2(AT_FDCWD, local(sourcePath).constData(), AT_FDCWD, local(destinationPath).constData(),
                  RENAME_NOREPLACE) != 0)
        throwErrno(destinationPath);
    progress(CopyProgress{0, 1, ProviderPath::lastComponent(sourcePath)});
}

QString DirectoryTestProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::operationFailed(path, QStringLiteral("This test provider has no Trash."));
}

void DirectoryTestProvider::deleteItem(const QString& path)
{
    checkFault(Operation::remove, path);
    struct stat info {};
    // Checked here because removeTree() silently ignores a missing path.
    if (lstat(local(path).constData(), &info) != 0)
        throwErrno(path);
    removeTree(local(path));
}

// Counts one read on opening and another for each next() call, so draining a file that yields
// three chunks counts five: the opening, three chunks and the final empty call.
FileChunkStream DirectoryTestProvider::readContents(const QString& path)
{
    checkFault(Operation::read, path);
    const int fd = ::open(local(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(path);
    return std::make_unique<ChunkReader>(fd, m_chunkSize,
                                         [this, path] { checkFault(Operation::read, path); });
}

FileWriterPtr DirectoryTestProvider::makeWriter(const QString& path)
{
    checkFault(Operation::makeWriter, path);
    return std::make_unique<TemporaryFileWriter>(*this, path);
}

void ExportingTestProvider::exportItem(const QString& itemPath, const QString& localDestinationPath,
                                       const CopyProgressCallback& progress)
{
    // Raised before the destination check, so refused exports are included.
    ++m_exports;
    CopyProgress done;
    struct stat info {};
    if (lstat(local(localDestinationPath).constData(), &info) == 0)
        throw FileSystemProviderError::alreadyExists(localDestinationPath);
    DirectoryTestProvider::copyItem(itemPath, localDestinationPath, progress);
}

} // namespace Pallesk::Testing
