/*
 * Reads folders through open directory descriptors and turns their entries into records keyed by
 * path. Both entry points open a Level, let admits() choose the entries and hand those to
 * record(); addTree() goes on into subfolders with a stack of Levels, while readFolder() stops
 * after one. Entries are examined and opened relative to their parent's descriptor, not by full
 * path. Errors end only the folder or entry they concern.
 */
#include "FolderIndexWalk.h"

#include "CancellationToken.h"
#include "DirectoryReader.h"
#include "FileTags.h"
#include "LocalPath.h"
#include "TextMatching.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace Pallesk::FolderIndexWalk {

namespace {

// One open folder of the walk. Its device is compared with each subfolder's to notice where
// another file system begins.
struct Level {
    std::unique_ptr<DirectoryReader> reader;
    QByteArray prefix; // the folder's path with a trailing "/"
    dev_t device;
};

// Takes over the descriptor; an invalid one gives nothing, so callers can pass the result of
// open() unchecked. fstat() has to run before the descriptor moves into the reader. The prefix for
// "/home" is "/home/", while "/" stays as it is, so children become "/usr" and not "//usr".
std::optional<Level> openLevel(UniqueFd fd, const QByteArray& path)
{
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0)
        return std::nullopt;
    auto reader = std::make_unique<DirectoryReader>(std::move(fd));
    if (!reader->isOpen())
        return std::nullopt;
    return Level{std::move(reader), path == "/" ? path : path + '/', status.st_dev};
}

enum class EntryKind { skipped, file, folder };

// The entry's kind from the listing where it tells, else from fstatat; a folder's device goes to device.
EntryKind kindOf(const Level& level, const dirent& entry, dev_t& device)
{
    if (entry.d_type == DT_LNK)
        return EntryKind::skipped;
    // The listing's type spares a stat call for plain files. Folders still need one for their
    // device, and DT_UNKNOWN means the file system did not tell the type.
    if (entry.d_type != DT_DIR && entry.d_type != DT_UNKNOWN)
        return EntryKind::file;
    struct stat status {};
    if (::fstatat(level.reader->fd(), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISLNK(status.st_mode))
        return EntryKind::skipped;
    if (!S_ISDIR(status.st_mode))
        return EntryKind::file;
    device = status.st_dev;
    return EntryKind::folder;
}

// Records the entry when it is a folder or has tags.
void record(const Level& level, const char* name, EntryKind kind, const QString& path,
            FolderIndexRecords& records)
{
    FolderIndexRecord entry;
    for (const auto& tag : FileTags::tagsOfLocalEntry(level.reader->fd(), level.prefix, name))
        entry.tags.append(tag.name);
    if (kind == EntryKind::folder) {
        entry.isFolder = true;
        entry.foldedName = TextMatching::folded(LocalPath::fromBytes(QByteArray(name)));
    }
    // Replaces a record already held for the path. An untagged file adds nothing, and does not
    // remove an earlier record either.
    if (entry.isFolder || !entry.tags.isEmpty())
        records.insert_or_assign(path, std::move(entry));
}

// Whether the walk takes the entry; its kind goes to kind.
bool admits(const Level& level, const dirent& entry, const SearchedFileSystems::Rules& rules,
            const QByteArray& childPath, EntryKind& kind)
{
    // Also drops "." and "..", which would otherwise make the walk loop or climb.
    if (entry.d_name[0] == '.')
        return false;
    // Starts as the parent's device; kindOf() overwrites it only for folders.
    dev_t device = level.device;
    kind = kindOf(level, entry, device);
    if (kind != EntryKind::folder)
        return kind == EntryKind::file;
    if (SearchedFileSystems::isSystemFolder(childPath))
        return false;
    // The mount rules are asked only when the device changes, for example at a /home on its own
    // partition.
    return device == level.device || rules.entersMountPoint(childPath);
}

} // namespace

void addTree(const QByteArray& path, const SearchedFileSystems::Rules& rules, FolderIndexRecords& records)
{
    // An explicit stack keeps deep trees off the call stack; each level on it holds a descriptor
    // open.
    std::vector<Level> levels;
    if (auto first = openLevel(UniqueFd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path))
        levels.push_back(std::move(*first));
    while (!levels.empty()) {
        if (isCurrentJobCancelled())
            return;
        // This reference dies with the next push_back() or pop_back(), so nothing may use level
        // after either.
        Level& level = levels.back();
        const dirent* entry = level.reader->next();
        if (!entry) {
            levels.pop_back();
            continue;
        }
        const QByteArray childPath = level.prefix + entry->d_name;
        EntryKind kind = EntryKind::skipped;
        if (!admits(level, *entry, rules, childPath, kind))
            continue;
        record(level, entry->d_name, kind, LocalPath::fromBytes(childPath), records);
        if (kind != EntryKind::folder)
            continue;
        // O_NOFOLLOW makes the open fail if the folder was swapped for a link since it was listed.
        // The folder keeps its own record even when it cannot be opened.
        UniqueFd folder(
            ::openat(level.reader->fd(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (auto next = openLevel(std::move(folder), childPath))
            levels.push_back(std::move(*next));
    }
}

std::optional<FolderIndexRecords> readFolder(const QByteArray& path, const SearchedFileSystems::Rules& rules)
{
    auto level = openLevel(UniqueFd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path);
    if (!level)
        return std::nullopt;
    // An empty map means the folder was opened but held nothing to record, unlike the empty
    // optional above.
    FolderIndexRecords records;
    while (const dirent* entry = level->reader->next()) {
        const QByteArray childPath = level->prefix + entry->d_name;
        EntryKind kind = EntryKind::skipped;
        if (admits(*level, *entry, rules, childPath, kind))
            record(*level, entry->d_name, kind, LocalPath::fromBytes(childPath), records);
    }
    return records;
}

} // namespace Pallesk::FolderIndexWalk
