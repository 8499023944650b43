/*
 * Maps paths to Docker objects by asking the engine for its usage data and turning the answer into
 * records. The root and the category folders are answered from fixed data when listed at the root
 * or looked up as items, while objects come from a fresh engine answer. Single-object calls go
 * through record, which finds the category by the parent folder and then the object by its whole
 * path. Container actions and logs use that record to get from a path to the container's id.
 */
#include "DockerFileSystemProvider.h"

#include "DockerError.h"
#include "FileSystemProviderError.h"
#include "ProviderPath.h"

#include <algorithm>

namespace Pallesk {

FileItem DockerFileSystemProvider::rootItem() const
{
    FileItem item;
    item.path = rootPath();
    item.name = displayName();
    item.isDirectory = true;
    return item;
}

QList<FileItem> DockerFileSystemProvider::contentsOfFolder(const QString& path)
{
    QList<FileItem> items;
    if (path == rootPath()) {
        for (const auto category : DockerCategories::all())
            items.append(DockerCategories::folderItem(category));
        return items;
    }
    const auto category = DockerCategories::ofFolderPath(path);
    // An object's path lands here too, since an object is not a folder and has nothing to list.
    if (!category)
        throw FileSystemProviderError::notFound(path);
    // The request is narrowed to this category's type, so the engine need not report on the
    // others.
    const auto usage = m_engine.systemUsage(DockerCategories::usageType(*category));
    for (auto& record : DockerRecord::records(*category, usage))
        items.append(std::move(record.item));
    return items;
}

FileItem DockerFileSystemProvider::item(const QString& path)
{
    // The fixed folders are tried first because they need no request; whatever is left must be an
    // object, and record throws notFound if it is not.
    if (path == rootPath())
        return rootItem();
    if (const auto category = DockerCategories::ofFolderPath(path))
        return DockerCategories::folderItem(*category);
    return record(path).item;
}

DockerRecord DockerFileSystemProvider::record(const QString& path) const
{
    // The root may have no parent, and a deeper path has a parent that is no category folder; both
    // end in notFound before the engine is asked.
    const auto parent = ProviderPath::parent(path);
    const auto category = parent ? DockerCategories::ofFolderPath(*parent) : std::nullopt;
    if (!category)
        throw FileSystemProviderError::notFound(path);
    const auto usage = m_engine.systemUsage(DockerCategories::usageType(*category));
    // Whole paths are compared, so the path must be spelled exactly as DockerRecord::records
    // builds it.
    for (auto& record : DockerRecord::records(*category, usage))
        if (record.item.path == path)
            return record;
    throw FileSystemProviderError::notFound(path);
}

void DockerFileSystemProvider::createFolder(const QString&)
{
    throw DockerError::notSupported();
}

void DockerFileSystemProvider::createEmptyFile(const QString&)
{
    throw DockerError::notSupported();
}

void DockerFileSystemProvider::copyItem(const QString&, const QString&, const CopyProgressCallback&)
{
    throw DockerError::notSupported();
}

void DockerFileSystemProvider::moveItem(const QString&, const QString&, const CopyProgressCallback&)
{
    throw DockerError::notSupported();
}

QString DockerFileSystemProvider::moveToTrash(const QString&)
{
    throw DockerError::notSupported();
}

FileChunkStream DockerFileSystemProvider::readContents(const QString&)
{
    throw DockerError::notSupported();
}

FileWriterPtr DockerFileSystemProvider::makeWriter(const QString&)
{
    throw DockerError::notSupported();
}

FileWriterPtr DockerFileSystemProvider::makeSizedWriter(const QString&, std::optional<qint64>)
{
    throw DockerError::notSupported();
}

ListColumnTitles DockerFileSystemProvider::listColumnTitles(const QString& folderPath) const
{
    const auto category = DockerCategories::ofFolderPath(folderPath);
    // The root and unknown paths take the standard titles instead of throwing, as a title needs no
    // existing folder.
    if (!category)
        return ListColumnTitles::standard();
    switch (*category) {
    case DockerCategory::images:
    case DockerCategory::volumes:
        return {QStringLiteral("Created"), QStringLiteral("In Use")};
    case DockerCategory::containers:
        return {QStringLiteral("Created"), QStringLiteral("State")};
    case DockerCategory::buildCache:
        return {QStringLiteral("Last Used"), QStringLiteral("In Use")};
    }
    return ListColumnTitles::standard();
}

QString DockerFileSystemProvider::copyablePath(const FileItem& item) const
{
    // A build cache record is copied as the last part of its path rather than as its shown name.
    // An item without a parent compares unequal here and falls through to the name.
    if (ProviderPath::parent(item.path) == DockerCategories::folderPath(DockerCategory::buildCache))
        return ProviderPath::lastComponent(item.path);
    return item.name;
}

FolderSizes DockerFileSystemProvider::folderSizes(const QString& folderPath)
{
    FolderSizes sizes;
    sizes.folderPath = folderPath;
    // Set before anything is read, because the sizes come from one engine answer and not step by
    // step; a failing request throws, so no half-filled result gets out.
    sizes.isComplete = true;
    if (folderPath == rootPath()) {
        // One request without a type covers the four categories, so their totals describe the same
        // moment.
        const auto usage = m_engine.systemUsage();
        for (const auto category : DockerCategories::all()) {
            // An object of unknown size counts as zero: sizes of 100, none and 50 give a total of
            // 150.
            qint64 total = 0;
            for (const auto& record : DockerRecord::records(category, usage))
                total += record.item.sizeInBytes.value_or(0);
            sizes.entries.append({DockerCategories::folderPath(category), DockerCategories::title(category),
                                  true, total, DockerCategories::symbolName(category)});
        }
    } else if (const auto category = DockerCategories::ofFolderPath(folderPath)) {
        const auto usage = m_engine.systemUsage(DockerCategories::usageType(*category));
        for (const auto& record : DockerRecord::records(*category, usage))
            sizes.entries.append({record.item.path, record.item.name, false,
                                  record.item.sizeInBytes.value_or(0),
                                  DockerCategories::symbolName(*category)});
    } else {
        throw FileSystemProviderError::notFound(folderPath);
    }
    // Largest first. The stable sort keeps the listing's order among equal sizes: 5, 9, 5 becomes
    // 9, 5, 5 with the two fives in their old order.
    std::stable_sort(sizes.entries.begin(), sizes.entries.end(),
                     [](const auto& a, const auto& b) { return a.sizeInBytes > b.sizeInBytes; });
    return sizes;
}

std::optional<QString> DockerFileSystemProvider::symbolName(const QString& folderPath)
{
    // As a static method it has no provider to ask for rootPath(), so it compares with
    // ProviderPath::root().
    if (folderPath == ProviderPath::root())
        return QString::fromLatin1(rootSymbolName);
    if (const auto category = DockerCategories::ofFolderPath(folderPath))
        return DockerCategories::symbolName(*category);
    return std::nullopt;
}

bool DockerFileSystemProvider::isContainer(const FileItem& item)
{
    // Judged by the path alone, without a request: an item directly in the containers folder
    // counts even if the engine has since dropped the container.
    return ProviderPath::parent(item.path) == DockerCategories::folderPath(DockerCategory::containers);
}

bool DockerFileSystemProvider::isRunningContainer(const FileItem& item)
{
    // The order matters: the optional status is tested before it is read.
    return isContainer(item) && item.status && item.status->isActive;
}

// The word has two uses, as the last part of the request path in perform and as the verb in the
// error's "couldn’t stop", so a change must suit both.
QString DockerFileSystemProvider::actionName(ContainerAction action)
{
    switch (action) {
    case ContainerAction::start:
        return QStringLiteral("start");
    case ContainerAction::stop:
        return QStringLiteral("stop");
    case ContainerAction::restart:
        return QStringLiteral("restart");
    }
    return {};
}

void DockerFileSystemProvider::perform(ContainerAction action, const QString& path)
{
    const auto found = record(path);
    // Points into found, which therefore has to live as long as container is used; null when the
    // record is an image, a volume or build cache.
    const auto* container = std::get_if<DockerContainer>(&found.kind);
    if (!container)
        throw FileSystemProviderError::notFound(path);
    // The engine is addressed by id, not by name or path: stopping a container posts to
    // "/containers/", the escaped id and "/stop" behind the API prefix.
    const auto answer = m_engine.transport()->send(QStringLiteral("POST"),
                                                   m_engine.apiPrefix() + QStringLiteral("/containers/") +
                                                       DockerEngine::escapedPathComponent(container->id) +
                                                       u'/' + actionName(action),
                                                   dockerWorkSilence);
    // The engine answers 304 when a container is already started or already stopped, so the state
    // asked for holds and this is no error.
    if (DockerEngine::isSuccess(answer.statusCode) || answer.statusCode == 304)
        return;
    throw DockerError::containerActionFailed(container->name(), actionName(action),
                                             DockerEngine::errorMessage(answer.statusCode, answer.body));
}

std::shared_ptr<DockerContainerLogs> DockerFileSystemProvider::containerLogs(const QString& path) const
{
    const auto found = record(path);
    const auto* container = std::get_if<DockerContainer>(&found.kind);
    if (!container)
        throw FileSystemProviderError::notFound(path);
    // The reader gets the id and not the path, so the lookup above is not part of reading the log.
    return std::make_shared<DockerContainerLogs>(m_engine, container->id);
}

} // namespace Pallesk
