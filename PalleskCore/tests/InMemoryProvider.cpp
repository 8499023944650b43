/*
 * Holds the tree as a hash from path to item, with a separate list of paths for the order. Folders
 * don't know their children: a listing goes through all paths and picks those whose parent is the
 * folder. One mutex guards the items, the planted failures, the hook and the record of listings.
 * Public methods that touch them take it, while insertLocked and throwIfPlanted leave the locking
 * to their caller.
 */
#include "InMemoryProvider.h"

#include "FileSystemProviderError.h"
#include "ProviderPath.h"

namespace Pallesk::Testing {

// The path is normalized, a name that starts with a dot makes the item hidden, and a file gets
// size 0 where a folder has none.
FileItem makeItem(const QString& path, bool isDirectory)
{
    const auto name = ProviderPath::lastComponent(path);
    return FileItem(ProviderPath::normalize(path), name, isDirectory, false, false,
                    name.startsWith(QLatin1Char('.')), isDirectory ? std::nullopt : std::optional<qint64>(0),
                    std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

InMemoryProvider::InMemoryProvider()
{
    // No lock is needed, as no other thread can know the object yet. With the root in place, "/"
    // can be listed even when nothing was added.
    insertLocked(makeItem(QStringLiteral("/"), true));
}

FileItem InMemoryProvider::addFile(const QString& path, qint64 size)
{
    auto file = makeItem(path);
    // Set before addItem, which stores a copy: a later change would reach only the returned item.
    file.sizeInBytes = size;
    addItem(file);
    return file;
}

FileItem InMemoryProvider::addFolder(const QString& path)
{
    auto folder = makeItem(path, true);
    addItem(folder);
    return folder;
}

void InMemoryProvider::addItem(const FileItem& item)
{
    std::lock_guard lock(m_mutex);
    insertLocked(item);
}

// The caller holds m_mutex. Items are stored under their path as given but looked up by the
// normalized one, so the path must be normalized already.
void InMemoryProvider::insertLocked(const FileItem& item)
{
    for (const auto& ancestor : ProviderPath::ancestorPaths(item.path)) {
        if (ancestor != item.path && !m_items.contains(ancestor)) {
            m_items.insert(ancestor, makeItem(ancestor, true));
            m_order.append(ancestor);
        }
    }
    // Adding a path again replaces its item but keeps its place. A second entry in m_order would
    // list it twice.
    if (!m_items.contains(item.path))
        m_order.append(item.path);
    m_items.insert(item.path, item);
}

void InMemoryProvider::failPath(const QString& path, const FileSystemProviderError& error)
{
    std::lock_guard lock(m_mutex);
    m_failures.insert(path, error);
}

void InMemoryProvider::setListingHook(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_listingHook = std::move(hook);
}

QStringList InMemoryProvider::listedFolders() const
{
    std::lock_guard lock(m_mutex);
    return m_listed;
}

// Compares the path exactly as passed, so a failure must be planted in the spelling the caller
// uses. It stays planted and is thrown on each call.
void InMemoryProvider::throwIfPlanted(const QString& path) const
{
    const auto failure = m_failures.constFind(path);
    if (failure != m_failures.cend())
        throw *failure;
}

QList<FileItem> InMemoryProvider::contentsOfFolder(const QString& path)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(m_mutex);
        m_listed.append(path);
        // The hook is copied under the lock but run without it. std::mutex can't be locked twice
        // by one thread, so a hook that calls addFile would otherwise hang. What the hook adds
        // already shows in this listing, and the folder counts as listed even if the listing then
        // fails.
        hook = m_listingHook;
    }
    if (hook)
        hook(path);
    std::lock_guard lock(m_mutex);
    throwIfPlanted(path);
    const auto folder = m_items.constFind(ProviderPath::normalize(path));
    if (folder == m_items.cend() || !folder->isDirectory)
        throw FileSystemProviderError::notFound(path);
    QList<FileItem> contents;
    for (const auto& candidate : m_order) {
        if (candidate != folder->path && ProviderPath::parent(candidate) == folder->path)
            contents.append(m_items.value(candidate));
    }
    return contents;
}

FileItem InMemoryProvider::item(const QString& path)
{
    std::lock_guard lock(m_mutex);
    throwIfPlanted(path);
    const auto found = m_items.constFind(ProviderPath::normalize(path));
    if (found == m_items.cend())
        throw FileSystemProviderError::notFound(path);
    return *found;
}

FileDetails InMemoryProvider::details(const QString& path)
{
    // item takes the lock itself, so it must not be held here.
    return FileDetails{item(path)};
}

void InMemoryProvider::createFolder(const QString& path)
{
    std::lock_guard lock(m_mutex);
    throwIfPlanted(path);
    if (m_items.contains(path))
        throw FileSystemProviderError::alreadyExists(path);
    // Unlike addFolder, this creates no missing parents: "/a/b" fails with notFound while "/a"
    // doesn't exist.
    if (!m_items.contains(ProviderPath::parent(path).value_or(QStringLiteral("/"))))
        throw FileSystemProviderError::notFound(path);
    insertLocked(makeItem(path, true));
}

// Being noreturn, it lets the methods that answer a value end without a return statement.
void InMemoryProvider::unsupported(const QString& path)
{
    throw FileSystemProviderError::operationFailed(path,
                                                   QStringLiteral("Not supported by the test provider."));
}

void InMemoryProvider::copyItem(const QString& sourcePath, const QString&, const CopyProgressCallback&)
{
    unsupported(sourcePath);
}

void InMemoryProvider::moveItem(const QString& sourcePath, const QString&, const CopyProgressCallback&)
{
    unsupported(sourcePath);
}

QString InMemoryProvider::moveToTrash(const QString& path)
{
    unsupported(path);
}

void InMemoryProvider::deleteItem(const QString& path)
{
    unsupported(path);
}

FileChunkStream InMemoryProvider::readContents(const QString& path)
{
    unsupported(path);
}

FileWriterPtr InMemoryProvider::makeWriter(const QString& path)
{
    unsupported(path);
}

} // namespace Pallesk::Testing
