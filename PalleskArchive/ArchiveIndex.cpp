#include "ArchiveIndex.h"

#include "CancellationToken.h"
#include "ProviderPath.h"

namespace Pallesk {

namespace {

FileItem makeItem(const QString& path, const QString& name, bool isDirectory)
{
    FileItem item;
    item.path = path;
    item.name = name;
    item.isDirectory = isDirectory;
    return item;
}

QString lastComponentOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString parentOf(const QString& path)
{
    const auto slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

ArchiveIndex ArchiveIndex::read(const QString& archivePath, const std::optional<QString>& passphrase)
{
    auto reader = ArchiveReader::open(archivePath, passphrase);
    ArchiveIndex index;
    while (auto entry = reader->nextEntry()) {
        checkCancelled();
        index.add(*entry);
    }
    return index;
}

void ArchiveIndex::add(const ArchiveReader::Entry& entry)
{
    const QString path = u'/' + entry.path;
    const bool isDirectory = entry.kind == ArchiveReader::Entry::Kind::directory;
    registerInParents(path);
    Member member;
    member.item = makeItem(path, lastComponentOf(path), isDirectory);
    member.item.isSymbolicLink = entry.kind == ArchiveReader::Entry::Kind::symbolicLink;
    member.item.isHidden = member.item.name.startsWith(u'.');
    member.item.sizeInBytes = entry.sizeInBytes;
    member.item.modifiedAt = entry.modifiedAt;
    member.mode = entry.mode;
    member.linkDestination = entry.linkDestination;
    member.ordinal = entry.ordinal;
    m_members.insert(path, std::move(member));
    if (entry.isEncrypted && entry.canBeDecrypted)
        m_hasEncryptedEntries = true;
    if (isDirectory && !m_childPaths.contains(path))
        m_childPaths.insert(path, {});
}

void ArchiveIndex::registerInParents(const QString& path)
{
    // A path enters its parent's children when it first appears, so a folder lists a repeated path once.
    if (m_members.contains(path))
        return;
    QString child = path;
    for (;;) {
        const QString parent = parentOf(child);
        m_childPaths[parent].append(child);
        if (parent == u"/" || m_members.contains(parent))
            return;
        m_members.insert(parent, Member{makeItem(parent, lastComponentOf(parent), true), {}, {}, {}});
        child = parent;
    }
}

std::optional<QList<FileItem>> ArchiveIndex::contents(const QString& folderPath) const
{
    const auto found = m_childPaths.constFind(folderPath);
    if (found == m_childPaths.constEnd())
        return std::nullopt;
    QList<FileItem> items;
    items.reserve(found->size());
    for (const auto& childPath : *found) {
        if (const auto* child = member(childPath))
            items.append(child->item);
    }
    return items;
}

const ArchiveIndex::Member* ArchiveIndex::member(const QString& path) const
{
    const auto found = m_members.constFind(path);
    return found == m_members.constEnd() ? nullptr : &*found;
}

std::optional<int> ArchiveIndex::childCount(const QString& folderPath) const
{
    const auto found = m_childPaths.constFind(folderPath);
    if (found == m_childPaths.constEnd())
        return std::nullopt;
    return static_cast<int>(found->size());
}

} // namespace Pallesk
