/*
 * Supplies the answers a provider gives when it has no version of its own, and the breadth-first
 * walk behind searches. A search starts the walk on another thread, which lists folders through
 * the provider and passes one batch per listed folder to the stream. Copies and moves without a
 * callback, and lookups that may find nothing, are built on the provider's own virtual functions.
 */
#include "FileSystemProvider.h"

#include "CancellationToken.h"
#include "ChannelStream.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "FolderWalkStep.h"
#include "ProviderPath.h"

#include <deque>
#include <utility>

namespace Pallesk {

bool FileSystemProvider::areOnDifferentVolumes(const QString&, const QString&)
{
    return false;
}

bool FileSystemProvider::isSameItem(const QString& path, const QString& otherPath)
{
    return ProviderPath::normalize(path) == ProviderPath::normalize(otherPath);
}

void FileSystemProvider::createEmptyFile(const QString& path)
{
    // The probe comes first because makeWriter does not promise to refuse a taken name. Another
    // client can still take the name between the two calls.
    if (existingItem(path))
        throw FileSystemProviderError::alreadyExists(path);
    // Finishing without any write leaves a file of zero bytes; without finish the writer would be
    // destroyed unfinished and count as cancelled.
    makeWriter(path)->finish();
}

FileWriterPtr FileSystemProvider::makeSizedWriter(const QString& path, std::optional<qint64>)
{
    // The expected size is dropped here; a provider that needs it before the first byte overrides
    // this function.
    return makeWriter(path);
}

std::optional<qint64> FileSystemProvider::availableCapacity(const QString&)
{
    return std::nullopt;
}

void FileSystemProvider::disconnect() {}

bool FileSystemProvider::hasEndedConnection() const
{
    return false;
}

bool FileSystemProvider::isReadOnly(const QString&)
{
    return false;
}

std::optional<QUrl> FileSystemProvider::url(const QString&) const
{
    return std::nullopt;
}

std::optional<QString> FileSystemProvider::contentType(const QString&)
{
    return std::nullopt;
}

QString FileSystemProvider::refusedNameCharacters(const QString&)
{
    return {};
}

bool FileSystemProvider::forbidsFiles(const QString&) const
{
    return false;
}

bool FileSystemProvider::listsManagedObjects() const
{
    return false;
}

ListColumnTitles FileSystemProvider::listColumnTitles(const QString&) const
{
    return ListColumnTitles::standard();
}

void FileSystemProvider::createFolderInFolderItMade(const QString& path)
{
    createFolder(path);
}

size_t FileSystemProvider::simultaneousStreams() const
{
    return 1;
}

QString FileSystemProvider::copyablePath(const FileItem& item) const
{
    return item.path;
}

FileItemBatchStream FileSystemProvider::searchItems(const QString& folderPath)
{
    return defaultSearchItems(folderPath);
}

void FileSystemProvider::copyItem(const QString& sourcePath, const QString& destinationPath)
{
    // The empty callback selects the three-argument virtual overload, so providers implement a
    // single copy function.
    copyItem(sourcePath, destinationPath, [](const CopyProgress&) {});
}

void FileSystemProvider::moveItem(const QString& sourcePath, const QString& destinationPath)
{
    moveItem(sourcePath, destinationPath, [](const CopyProgress&) {});
}

std::optional<FileItem> FileSystemProvider::existingItem(const QString& path)
{
    try {
        return item(path);
    } catch (const FileSystemProviderError& error) {
        if (error.kind() == FileSystemProviderError::Kind::notFound)
            return std::nullopt;
        throw;
    }
}

FileItemBatchStream FileSystemProvider::defaultSearchItems(const QString& folderPath)
{
    // The walk runs on a thread of its own and may outlive the stream for the listing under way, so it keeps
    // the provider alive itself.
    auto provider = shared_from_this();
    return ChannelStream<QList<FileItem>>::start(
        searchBatchesAhead, [provider, folderPath](ChannelSink<QList<FileItem>>& sink) {
            // Runs on the stream's thread. Both lambdas hold references, which is sound because
            // walkItems returns before the captured provider and the sink go away.
            walkItems(
                folderPath, [&provider](const QString& path) { return provider->contentsOfFolder(path); },
                [&sink](QList<FileItem> batch) { sink.yield(std::move(batch)); });
        });
}

namespace {

// Lists one folder of the walk; absent when a folder below the start cannot be listed.
std::optional<QList<FileItem>> listFolder(const QString& path, bool isStart,
                                          const std::function<QList<FileItem>(const QString&)>& list)
{
    try {
        return list(path);
    } catch (const CancellationError&) {
        // Passed on at any depth; the handler below would otherwise take it for an unreadable
        // folder.
        throw;
    } catch (...) {
        // A listing that failed because the walk was cancelled under it ends the walk as cancelled.
        checkCancelled();
        if (isStart)
            throw;
        return std::nullopt;
    }
}

bool isEntered(const FileItem& item)
{
    // A linked folder could lead back above itself under an ever longer path, which comparing path
    // texts would not notice.
    return item.isDirectory && !item.isPackage && !item.isSymbolicLink;
}

} // namespace

void walkItems(const QString& startFolder, const std::function<QList<FileItem>(const QString&)>& list,
               const std::function<void(QList<FileItem>)>& sink)
{
    // Folders still to list go first in, first out; each is dropped once it is listed.
    std::deque<FolderWalkStep::Ptr> pending{FolderWalkStep::start(startFolder)};
    // True for the first listing only, whose failure ends the walk instead of being skipped.
    bool isStart = true;
    while (!pending.empty()) {
        checkCancelled();
        // Taken out before the pop destroys the queue's entry. Steps for the subfolders link to
        // it, so it lives on as long as one of them is pending.
        const auto folder = std::move(pending.front());
        pending.pop_front();
        const auto listing = listFolder(folder->path(), std::exchange(isStart, false), list);
        if (!listing)
            continue;
        QList<FileItem> visible;
        visible.reserve(listing->size());
        for (const auto& item : *listing) {
            if (item.isHidden)
                continue;
            // Appending at the back gives level order: if /a holds b and c, and b holds d, the
            // listings run /a, /a/b, /a/c, /a/b/d. When enter refuses a folder, its error leaves
            // the walk before this folder's batch is delivered.
            if (isEntered(item))
                pending.push_back(FolderWalkStep::enter(folder, item.path));
            visible.append(item);
        }
        // Sent even when nothing is visible, so a consumer must accept empty batches.
        sink(std::move(visible));
    }
}

} // namespace Pallesk
