#pragma once

#include "FileItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace Pallesk {

// The items of one listing while it arrives, and then handed over as one list. Each path is taken once: a
// server that names an item twice (a page repeating a key, an answer with one href twice) lists it once, the
// first answer winning, and size() counts distinct items.
//
// The items are held compactly until they are handed over: a row keeps the path, the size, the date, the
// flags and the content type (equal types share one text), and a name that ends its path costs nothing of
// its own; only an item with more (tags, a status, a display name, ...) keeps a whole FileItem. The rows lie
// in blocks of pages mapped for them alone, which go back to the system as soon as their items have moved on,
// so a folder of a million items costs its final list and one block, never the list twice.
class ListedItems {
public:
    ListedItems() = default;
    ~ListedItems();
    ListedItems(const ListedItems&) = delete;
    ListedItems& operator=(const ListedItems&) = delete;

    // Takes the item unless one of its path was taken before; answers whether it took it.
    bool append(FileItem item);
    [[nodiscard]] qsizetype size() const { return m_size; }
    // Puts the item in the place of the one taken at the index (in the order taken); it has that one's path.
    void replace(qsizetype index, FileItem item);
    // Moves every item into the list, after the items of `before`; nothing is left here.
    [[nodiscard]] QList<FileItem> take(QList<FileItem> before = {});

    static constexpr size_t itemsPerBlock = 4096;

private:
    struct Row {
        QString path;
        QDateTime modifiedAt;
        qint64 sizeInBytes = 0;
        SharedOptional<QString> contentType;
        // An item with more than a row holds, whole.
        std::unique_ptr<FileItem> whole;
        // Where the name begins in the path.
        quint32 nameStart = 0;
        quint8 flags = 0;
    };
    struct Unmap {
        void operator()(Row* rows) const;
    };
    struct Block {
        std::unique_ptr<Row[], Unmap> rows;
        size_t count = 0;
    };

    [[nodiscard]] Row& row(qsizetype index);
    [[nodiscard]] Row makeRow(FileItem item);
    [[nodiscard]] static FileItem itemOf(Row& row);
    // The slot of the path in m_slots: the one holding it, or the empty one where it goes.
    [[nodiscard]] size_t slotOf(const QString& path, size_t hash);
    void growSlots();
    void release();

    std::vector<Block> m_blocks;
    qsizetype m_size = 0;
    // The taken paths, by hash: open addressing over the rows' indices plus one (0: an empty slot), at most
    // three quarters full.
    std::vector<quint32> m_slots;
    QHash<QString, SharedOptional<QString>> m_contentTypes;
};

} // namespace Pallesk
