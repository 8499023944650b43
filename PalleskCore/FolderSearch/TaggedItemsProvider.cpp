/*
 * Presents the items with one tag as a folder. The virtual root is answered here, from the index
 * and the tag; real paths are passed to the local provider. Listing the root ties the two
 * together: the index supplies paths, and the local provider turns each into a current item. A few
 * queries give a fixed answer for every path.
 */
#include "TaggedItemsProvider.h"

#include "CancellationToken.h"
#include "FileSystemProviderError.h"
#include "TaggedItemsSearch.h"

namespace Pallesk {

namespace {

// An exact comparison: the root with a trailing "/" counts as a local path.
bool isRoot(const QString& path)
{
    return path == TaggedItemsProvider::taggedItemsRootPath;
}

} // namespace

TaggedItemsProvider::TaggedItemsProvider(FileTag tag, std::shared_ptr<LocalFileSystemProvider> localProvider,
                                         std::shared_ptr<FolderIndexContents> index, bool isLocal,
                                         bool supportsTrash)
    : m_tag(std::move(tag)), m_localProvider(std::move(localProvider)), m_index(std::move(index)),
      m_isLocal(isLocal), m_supportsTrash(supportsTrash)
{}

FileItem TaggedItemsProvider::rootItem() const
{
    FileItem item;
    item.path = taggedItemsRootPath;
    item.name = m_tag.name;
    item.isDirectory = true;
    return item;
}

QList<FileItem> TaggedItemsProvider::contentsOfFolder(const QString& path)
{
    if (!isRoot(path))
        return m_localProvider->contentsOfFolder(path);
    // The index is asked anew for each listing, and the local provider supplies the facts, so
    // outdated paths fall out here.
    QList<FileItem> items;
    for (const auto& itemPath : TaggedItemsSearch::paths(*m_index, m_tag.name)) {
        // Stands outside the try block and is repeated per item, since a tag may have many items
        // and each needs a read of its own.
        checkCancelled();
        try {
            items.append(m_localProvider->item(itemPath));
        } catch (const FileSystemProviderError&) {
            // Deleted or unreadable since the index saw it.
        }
    }
    return items;
}

FileItem TaggedItemsProvider::item(const QString& path)
{
    return isRoot(path) ? rootItem() : m_localProvider->item(path);
}

// For the root only the item is filled in; the other fields keep their defaults.
FileDetails TaggedItemsProvider::details(const QString& path)
{
    if (!isRoot(path))
        return m_localProvider->details(path);
    FileDetails details;
    details.item = rootItem();
    return details;
}

// This and the other file operations make no test for the root; the path goes on unchanged.
void TaggedItemsProvider::createFolder(const QString& path)
{
    m_localProvider->createFolder(path);
}

void TaggedItemsProvider::createEmptyFile(const QString& path)
{
    m_localProvider->createEmptyFile(path);
}

void TaggedItemsProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                   const CopyProgressCallback& progress)
{
    m_localProvider->copyItem(sourcePath, destinationPath, progress);
}

void TaggedItemsProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                   const CopyProgressCallback& progress)
{
    m_localProvider->moveItem(sourcePath, destinationPath, progress);
}

bool TaggedItemsProvider::areOnDifferentVolumes(const QString& path, const QString& otherPath)
{
    return m_localProvider->areOnDifferentVolumes(path, otherPath);
}

bool TaggedItemsProvider::isSameItem(const QString& path, const QString& otherPath)
{
    return m_localProvider->isSameItem(path, otherPath);
}

// Does not consult m_supportsTrash, which is only reported through supportsTrash().
QString TaggedItemsProvider::moveToTrash(const QString& path)
{
    return m_localProvider->moveToTrash(path);
}

// The index is not told here. While it still lists the path, contentsOfFolder() leaves it out
// because the item can no longer be read.
void TaggedItemsProvider::deleteItem(const QString& path)
{
    m_localProvider->deleteItem(path);
}

FileChunkStream TaggedItemsProvider::readContents(const QString& path)
{
    return m_localProvider->readContents(path);
}

FileWriterPtr TaggedItemsProvider::makeWriter(const QString& path)
{
    return m_localProvider->makeWriter(path);
}

// The expected size is ignored, and the caller gets the same writer as from makeWriter().
FileWriterPtr TaggedItemsProvider::makeSizedWriter(const QString& path, std::optional<qint64>)
{
    return m_localProvider->makeWriter(path);
}

// Unknown for every path, real local ones included; the local provider is not asked.
std::optional<qint64> TaggedItemsProvider::availableCapacity(const QString&)
{
    return std::nullopt;
}

// False means only that no restriction is reported; a write can still fail in the local provider.
bool TaggedItemsProvider::isReadOnly(const QString&)
{
    return false;
}

std::optional<QUrl> TaggedItemsProvider::url(const QString& path) const
{
    // The root exists only inside the program, so no URL could lead to it.
    if (isRoot(path))
        return std::nullopt;
    return m_localProvider->url(path);
}

std::optional<QString> TaggedItemsProvider::contentType(const QString&)
{
    return std::nullopt;
}

// Not passed to the local provider, which has no folder at the virtual root to search.
FileItemBatchStream TaggedItemsProvider::searchItems(const QString& folderPath)
{
    return defaultSearchItems(folderPath);
}

} // namespace Pallesk
