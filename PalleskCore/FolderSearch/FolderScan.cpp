/*
 * Searches a folder tree live, without an index. run() keeps a stack of open folders, takes the
 * next entry of the topmost one, tests its name and stat facts against the query, and has the
 * provider build an item for a match. Items gather in a batch that goes to the sink when the
 * interval has passed, the limit is exceeded or the walk ends. Whether an entry matches has no
 * bearing on whether the walk goes into it.
 */
#include "FolderScan.h"

#include "CancellationToken.h"
#include "DirectoryReader.h"
#include "FileSystemProvider.h"
#include "LocalPath.h"
#include "UniqueFd.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace Pallesk::FolderScan {

namespace {

// The MIME type the search's kind test takes for an entry: the folder type, or the type of its name's
// extension (none without one).
std::optional<QString> contentTypeOf(const QString& name, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("inode/directory");
    const QString extension = pathExtensionOf(name);
    if (extension.isEmpty())
        return std::nullopt;
    static const QMimeDatabase database;
    // Only the extension counts: "txt" is looked up as "file.txt". The fixed stem keeps special
    // whole file names from deciding the type.
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    // The default type is the database's answer for an unknown extension, so it counts as no type.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name();
}

FileSearchQuery::ResourceValues resourceValues(const QString& name, const struct stat& status, bool needsType)
{
    FileSearchQuery::ResourceValues values;
    const bool isDirectory = S_ISDIR(status.st_mode);
    values.isDirectory = isDirectory;
    if (!isDirectory)
        values.fileSize = qint64(status.st_size);
    // Whole milliseconds, the rest cut off: 10 s and 250,999,999 ns give 10,250. Widening first
    // keeps the product in 64 bits.
    values.contentModificationDate = QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
    if (needsType)
        values.contentType = contentTypeOf(name, isDirectory);
    return values;
}

struct Level {
    std::unique_ptr<DirectoryReader> reader;
    QByteArray path;
    dev_t device;
};

QByteArray childPath(const QByteArray& folder, const char* name)
{
    return folder == "/" ? QByteArray("/") + name : folder + '/' + name;
}

} // namespace

void run(const QString& folderPath, const FileSearchQuery& query, const SearchedFileSystems::Rules& rules,
         FileSystemProvider& provider, qsizetype limit, const Sink& sink, std::chrono::milliseconds interval)
{
    qsizetype matched = 0;
    // Taken once, so that every entry of a long walk is tested against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The MIME lookup is skipped when the query does not ask for a kind.
    const bool needsType = query.kind != FileSearchQuery::Kind::any;
    QList<FileItem> batch;
    QElapsedTimer sinceYield;
    sinceYield.start();

    QByteArray start = LocalPath::toBytes(folderPath);
    // childPath() adds its own separator, so "/home//" is cut to "/home"; the size test keeps "/"
    // whole.
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    std::vector<Level> levels;
    UniqueFd startFd(::open(start.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat startStatus {};
    if (startFd && ::fstat(startFd.get(), &startStatus) == 0) {
        auto reader = std::make_unique<DirectoryReader>(std::move(startFd));
        if (reader->isOpen())
            levels.push_back({std::move(reader), start, startStatus.st_dev});
    }

    while (!levels.empty()) {
        if (isCurrentJobCancelled())
            return;
        // Valid only until levels changes, so the push at the end of the loop body must stay the
        // last use.
        Level& level = levels.back();
        const dirent* entry = level.reader->next();
        if (!entry) {
            levels.pop_back();
            continue;
        }
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        struct stat status {};
        if (::fstatat(level.reader->fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        const QByteArray path = childPath(level.path, name);
        const QString itemName = LocalPath::fromBytes(QByteArray(name));
        if (query.matchesResourceValues(itemName, resourceValues(itemName, status, needsType), now)) {
            try {
                batch.append(provider.item(LocalPath::fromBytes(path)));
                // The match beyond the limit is delivered too: with a limit of 500 the sink gets
                // 501 items in total, which shows that there were more. Matches the provider could
                // not read are not counted.
                if (++matched > limit) {
                    sink(std::move(batch));
                    return;
                }
            } catch (const CancellationError&) {
                return;
            } catch (...) {
                // An entry that cannot be read as an item is left out.
            }
        }
        // Sent even when the batch is empty, which gives the sink a regular chance to stop a
        // search that finds nothing.
        if (std::chrono::milliseconds(sinceYield.elapsed()) >= interval) {
            if (!sink(std::exchange(batch, {})))
                return;
            sinceYield.restart();
        }

        if (!S_ISDIR(status.st_mode) || SearchedFileSystems::isSystemFolder(path))
            continue;
        // A folder on another device can itself be a match; only its contents depend on the rules.
        if (status.st_dev != level.device && !rules.entersMountPoint(path))
            continue;
        UniqueFd folder(::openat(level.reader->fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder)
            continue;
        auto reader = std::make_unique<DirectoryReader>(std::move(folder));
        if (reader->isOpen())
            levels.push_back({std::move(reader), path, status.st_dev});
    }
    // Reached also when the start folder could not be opened; the sink then gets one empty batch.
    if (!isCurrentJobCancelled())
        sink(std::move(batch));
}

} // namespace Pallesk::FolderScan
