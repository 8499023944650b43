/*
 * Answers questions about an archive from an index of its headers, and hands file contents and
 * exports to passes over the archive itself. Calls that need a member fetch index() once and work
 * on that one snapshot to the end, so a changed archive is noticed at the next call and never
 * halfway through one. A path the snapshot lacks ends in notFound, while calls that would change
 * something throw before they look at the archive.
 */
#include "ArchiveFileSystemProvider.h"

#include "ArchiveEntryStream.h"
#include "ArchiveExporter.h"
#include "FileSystemProviderError.h"
#include "ProviderPath.h"

namespace Pallesk {

// The cache and the park live as long as the provider and are shared by its calls; the park also
// goes to each stream that readContents makes.
ArchiveFileSystemProvider::ArchiveFileSystemProvider(QString archivePath, std::optional<QString> passphrase)
    : m_archivePath(std::move(archivePath)), m_passphrase(std::move(passphrase)),
      m_cache(std::make_shared<ArchiveIndexCache>()), m_park(std::make_shared<ArchiveReaderPark>())
{}

QString ArchiveFileSystemProvider::archiveName() const
{
    return ProviderPath::lastComponent(m_archivePath);
}

QString ArchiveFileSystemProvider::containingFolderPath() const
{
    return ProviderPath::parent(m_archivePath).value_or(ProviderPath::root());
}

std::shared_ptr<const ArchiveIndex> ArchiveFileSystemProvider::index()
{
    // The identity must be taken before the headers are read. If the file changes during the pass,
    // the new index is stored under the old identity, so the next call finds a mismatch and reads
    // again.
    const auto identity = ArchiveIndexCache::identityOf(m_archivePath);
    if (auto cached = m_cache->cachedIndex(identity))
        return cached;
    // When this pass throws, nothing is stored, and the next call tries afresh.
    auto index = std::make_shared<const ArchiveIndex>(ArchiveIndex::read(m_archivePath, m_passphrase));
    m_cache->store(index, identity);
    return index;
}

bool ArchiveFileSystemProvider::hasEncryptedEntries()
{
    return index()->hasEncryptedEntries();
}

QString ArchiveFileSystemProvider::id() const
{
    return QStringLiteral("archive:") + m_archivePath;
}

QString ArchiveFileSystemProvider::displayName() const
{
    return archiveName();
}

QString ArchiveFileSystemProvider::rootPath() const
{
    return ProviderPath::root();
}

FileItem ArchiveFileSystemProvider::rootItem() const
{
    FileItem item;
    item.path = ProviderPath::root();
    item.name = archiveName();
    item.isDirectory = true;
    return item;
}

// Takes the caller's snapshot instead of calling index() itself, so the item agrees with whatever
// else the caller looks up in it.
FileItem ArchiveFileSystemProvider::itemIn(const ArchiveIndex& index, const QString& path) const
{
    if (path == u"/")
        return rootItem();
    if (const auto* member = index.member(path))
        return member->item;
    throw FileSystemProviderError::notFound(path);
}

QList<FileItem> ArchiveFileSystemProvider::contentsOfFolder(const QString& path)
{
    const auto current = index();
    if (path != u"/") {
        // A child list alone does not prove a folder. With a file member "a" followed by "a/b",
        // the index holds children for "/a" although its item is a file, and this check refuses
        // it.
        const auto* member = current->member(path);
        if (!member || !member->item.isDirectory)
            throw FileSystemProviderError::notFound(path);
    }
    // An empty folder has an empty child list and gives an empty result; only a path without a
    // list is an error.
    auto contents = current->contents(path);
    if (!contents)
        throw FileSystemProviderError::notFound(path);
    return *contents;
}

FileItem ArchiveFileSystemProvider::item(const QString& path)
{
    // Answered without the index, so asking for the root costs no pass over the archive and works
    // even when its headers cannot be read.
    if (path == u"/")
        return rootItem();
    return itemIn(*index(), path);
}

FileDetails ArchiveFileSystemProvider::details(const QString& path)
{
    const auto current = index();
    FileDetails details;
    details.item = itemIn(*current, path);
    // The root has no member, so its permissions and link destination stay unset.
    if (const auto* member = current->member(path)) {
        if (member->mode)
            details.permissions = FilePermissions{*member->mode};
        details.symbolicLinkDestination = member->linkDestination;
    }
    if (details.item.isDirectory)
        details.itemCount = current->childCount(path);
    details.additionalAttributes = {{QStringLiteral("Archive"), archiveName()}};
    details.additionalAttributesTitle = QStringLiteral("Archive");
    return details;
}

void ArchiveFileSystemProvider::createFolder(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

void ArchiveFileSystemProvider::createEmptyFile(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

void ArchiveFileSystemProvider::copyItem(const QString&, const QString& destinationPath,
                                         const CopyProgressCallback&)
{
    throw FileSystemProviderError::readOnlyDisk(destinationPath);
}

void ArchiveFileSystemProvider::moveItem(const QString& sourcePath, const QString&,
                                         const CopyProgressCallback&)
{
    throw FileSystemProviderError::readOnlyDisk(sourcePath);
}

QString ArchiveFileSystemProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

void ArchiveFileSystemProvider::deleteItem(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

FileChunkStream ArchiveFileSystemProvider::readContents(const QString& path)
{
    const auto current = index();
    const FileItem found = itemIn(*current, path);
    if (found.isDirectory)
        throw FileSystemProviderError::operationFailed(path, QStringLiteral("It’s a folder."));
    // The member pointer needs no check here: itemIn has thrown for unknown paths, and the root
    // was refused as a folder. The stream gets the path without its leading slash ("/docs/a.txt"
    // becomes "docs/a.txt"), and the ordinal tells which of several members with that path is
    // meant.
    return std::make_unique<ArchiveEntryStream>(m_archivePath, m_passphrase, path.mid(1),
                                                current->member(path)->ordinal, m_park);
}

FileWriterPtr ArchiveFileSystemProvider::makeWriter(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

FileWriterPtr ArchiveFileSystemProvider::makeSizedWriter(const QString& path, std::optional<qint64>)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

bool ArchiveFileSystemProvider::isReadOnly(const QString&)
{
    return true;
}

void ArchiveFileSystemProvider::exportItem(const QString& itemPath, const QString& localDestinationPath,
                                           const CopyProgressCallback& progress)
{
    // The exporter gets the same snapshot its item came from, so the ordinals it finds there
    // belong to that item.
    const auto current = index();
    ArchiveExporter exporter(m_archivePath, m_passphrase, current, itemIn(*current, itemPath),
                             localDestinationPath, progress);
    exporter.run();
}

} // namespace Pallesk
