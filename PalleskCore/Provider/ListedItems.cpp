#include "ListedItems.h"

#include <new>

#include <sys/mman.h>

namespace Pallesk {

namespace {

constexpr size_t blockBytes = ListedItems::itemsPerBlock * sizeof(FileItem);

} // namespace

// The pages only: the items in them are destroyed first, as the block's count tells.
void ListedItems::Unmap::operator()(FileItem* items) const
{
    ::munmap(items, blockBytes);
}

ListedItems::~ListedItems()
{
    for (auto& block : m_blocks) {
        for (size_t i = 0; i < block.count; ++i)
            block.items[i].~FileItem();
    }
}

void ListedItems::append(FileItem item)
{
    if (m_blocks.empty() || m_blocks.back().count == itemsPerBlock) {
        void* pages = ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        m_blocks.push_back({std::unique_ptr<FileItem[], Unmap>(static_cast<FileItem*>(pages)), 0});
    }
    auto& block = m_blocks.back();
    new (block.items.get() + block.count) FileItem(std::move(item));
    block.count += 1;
    m_size += 1;
}

FileItem& ListedItems::operator[](qsizetype index)
{
    return m_blocks[size_t(index) / itemsPerBlock].items[size_t(index) % itemsPerBlock];
}

QList<FileItem> ListedItems::take(QList<FileItem> before)
{
    QList<FileItem> list = std::move(before);
    list.reserve(list.size() + m_size);
    for (auto& block : m_blocks) {
        for (size_t i = 0; i < block.count; ++i) {
            list.append(std::move(block.items[i]));
            block.items[i].~FileItem();
        }
        block.count = 0;
        block.items.reset();
    }
    m_blocks.clear();
    m_size = 0;
    return list;
}

} // namespace Pallesk
