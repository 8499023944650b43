#pragma once

#include "FileItem.h"

#include <QList>

#include <cstddef>
#include <memory>
#include <vector>

namespace Pallesk {

// The items of one listing while it arrives, in blocks of pages mapped for them alone, and then handed over
// as one list: each block's pages go back to the system as soon as its items have moved on, so a folder of
// a million items costs its final list and one block, never the list twice (which gathering into a growing
// list would, or blocks the allocator keeps).
class ListedItems {
public:
    ListedItems() = default;
    ~ListedItems();
    ListedItems(const ListedItems&) = delete;
    ListedItems& operator=(const ListedItems&) = delete;

    void append(FileItem item);
    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] FileItem& operator[](qsizetype index);
    // Moves every item into the list, after the items of `before`; nothing is left here.
    [[nodiscard]] QList<FileItem> take(QList<FileItem> before = {});

    static constexpr size_t itemsPerBlock = 4096;

private:
    struct Unmap {
        void operator()(FileItem* items) const;
    };
    struct Block {
        std::unique_ptr<FileItem[], Unmap> items;
        size_t count = 0;
    };
    std::vector<Block> m_blocks;
    qsizetype m_size = 0;
};

} // namespace Pallesk
