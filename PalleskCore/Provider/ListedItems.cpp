#include "ListedItems.h"

#include <limits>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace Pallesk {

namespace {

enum Flag : quint8 {
    directory = 1,
    package = 2,
    symbolicLink = 4,
    hidden = 8,
    hasSize = 16,
    hasDate = 32,
};

// The end of the text from the position on, in the text's own storage: a QString points into the block it
// shares with its copies, so a name that ends its path needs no block of its own. The tail ends where the
// text does, at its terminating zero.
QString sharedTail(const QString& text, qsizetype from)
{
    QString::DataPointer data = text.data_ptr();
    data.setBegin(data.data() + from);
    data.size -= from;
    return QString(std::move(data));
}

// Whether a row holds all of the item: the fields a listing sets, and a name that ends the path.
bool fitsRow(const FileItem& item)
{
    return !item.name.isEmpty() && item.path.endsWith(item.name) && item.tags.isEmpty() &&
           !item.kindDescription && !item.symbolName && !item.status && !item.cloudStatus &&
           !item.displayName;
}

constexpr size_t firstSlots = 1024;

// Seeded per process, as QHash is, so that no listing can be made of paths that all land in one slot.
size_t hashOf(const QString& path)
{
    return qHash(path, QHashSeed::globalSeed());
}

} // namespace

void ListedItems::Unmap::operator()(Row* rows) const
{
    // The pages only: the rows in them are destroyed first, as the block's count tells.
    ::munmap(rows, itemsPerBlock * sizeof(Row));
}

ListedItems::~ListedItems()
{
    release();
}

void ListedItems::release()
{
    for (auto& block : m_blocks) {
        for (size_t i = 0; i < block.count; ++i)
            block.rows[i].~Row();
        block.count = 0;
    }
    m_blocks.clear();
    m_size = 0;
    std::vector<quint32>().swap(m_slots);
    m_contentTypes.clear();
}

ListedItems::Row& ListedItems::row(qsizetype index)
{
    return m_blocks[size_t(index) / itemsPerBlock].rows[size_t(index) % itemsPerBlock];
}

ListedItems::Row ListedItems::makeRow(FileItem item)
{
    Row made;
    made.flags = quint8((item.isDirectory ? directory : 0) | (item.isPackage ? package : 0) |
                        (item.isSymbolicLink ? symbolicLink : 0) | (item.isHidden ? hidden : 0));
    if (!fitsRow(item)) {
        made.path = item.path;
        made.whole = std::make_unique<FileItem>(std::move(item));
        return made;
    }
    made.nameStart = quint32(item.path.size() - item.name.size());
    made.path = std::move(item.path);
    if (item.sizeInBytes) {
        made.flags |= hasSize;
        made.sizeInBytes = *item.sizeInBytes;
    }
    if (item.modifiedAt) {
        made.flags |= hasDate;
        made.modifiedAt = std::move(*item.modifiedAt);
    }
    if (item.contentType) {
        SharedOptional<QString>& shared = m_contentTypes[*item.contentType];
        if (!shared)
            shared = SharedOptional<QString>(*item.contentType);
        made.contentType = shared;
    }
    return made;
}

FileItem ListedItems::itemOf(Row& row)
{
    if (row.whole)
        return std::move(*row.whole);
    FileItem item;
    item.name = sharedTail(row.path, row.nameStart);
    item.path = std::move(row.path);
    item.isDirectory = row.flags & directory;
    item.isPackage = row.flags & package;
    item.isSymbolicLink = row.flags & symbolicLink;
    item.isHidden = row.flags & hidden;
    if (row.flags & hasSize)
        item.sizeInBytes = row.sizeInBytes;
    if (row.flags & hasDate)
        item.modifiedAt = std::move(row.modifiedAt);
    item.contentType = row.contentType;
    return item;
}

size_t ListedItems::slotOf(const QString& path, size_t hash)
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 taken = m_slots[slot];
        if (taken == 0 || row(qsizetype(taken) - 1).path == path)
            return slot;
    }
}

void ListedItems::growSlots()
{
    const size_t grown = qMax(firstSlots, m_slots.size() * 2);
    const std::vector<quint32> old = std::exchange(m_slots, std::vector<quint32>(grown));
    const size_t mask = grown - 1;
    for (const quint32 taken : old) {
        if (taken == 0)
            continue;
        size_t slot = hashOf(row(qsizetype(taken) - 1).path) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = taken;
    }
}

bool ListedItems::append(FileItem item)
{
    if (size_t(m_size) + 1 > m_slots.size() / 4 * 3)
        growSlots();
    if (m_size >= qsizetype(std::numeric_limits<quint32>::max()) - 1)
        throw std::length_error("too many listed items");
    const size_t slot = slotOf(item.path, hashOf(item.path));
    if (m_slots[slot] != 0)
        return false;
    if (m_blocks.empty() || m_blocks.back().count == itemsPerBlock) {
        void* pages = ::mmap(nullptr, itemsPerBlock * sizeof(Row), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        m_blocks.push_back({std::unique_ptr<Row[], Unmap>(static_cast<Row*>(pages)), 0});
    }
    auto& block = m_blocks.back();
    new (block.rows.get() + block.count) Row(makeRow(std::move(item)));
    block.count += 1;
    m_size += 1;
    m_slots[slot] = quint32(m_size);
    return true;
}

void ListedItems::replace(qsizetype index, FileItem item)
{
    Row& replaced = row(index);
    Q_ASSERT(replaced.path == item.path);
    replaced = makeRow(std::move(item));
}

QList<FileItem> ListedItems::take(QList<FileItem> before)
{
    // What only the gathering needed goes first.
    std::vector<quint32>().swap(m_slots);
    m_contentTypes.clear();
    QList<FileItem> list = std::move(before);
    list.reserve(list.size() + m_size);
    for (auto& block : m_blocks) {
        for (size_t i = 0; i < block.count; ++i) {
            list.append(itemOf(block.rows[i]));
            block.rows[i].~Row();
        }
        block.count = 0;
        block.rows.reset();
    }
    m_blocks.clear();
    m_size = 0;
    return list;
}

} // namespace Pallesk
