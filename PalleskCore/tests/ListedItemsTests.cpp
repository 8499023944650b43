#include "ListedItems.h"

#include <gtest/gtest.h>

namespace Pallesk {

namespace {

FileItem numbered(int number)
{
    FileItem item;
    item.name = QStringLiteral("f%1").arg(number);
    item.path = QStringLiteral("/folder/") + item.name;
    item.sizeInBytes = number;
    return item;
}

} // namespace

// Across several blocks: the order, an item changed in a later block, and an empty gathering after take.
TEST(ListedItems, HandsOverEveryItemInOrderAcrossBlocks)
{
    const int count = int(ListedItems::itemsPerBlock) * 2 + 17;
    ListedItems items;
    for (int i = 0; i < count; ++i)
        items.append(numbered(i));
    ASSERT_EQ(items.size(), count);
    const auto changed = qsizetype(ListedItems::itemsPerBlock) + 5;
    items[changed].isDirectory = true;

    const auto list = items.take();
    ASSERT_EQ(list.size(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(list[i].name, QStringLiteral("f%1").arg(i));
        ASSERT_EQ(list[i].sizeInBytes, i);
        ASSERT_EQ(list[i].isDirectory, i == changed);
    }
    EXPECT_EQ(items.size(), 0);
    EXPECT_TRUE(items.take().isEmpty());

    // A listing that fails leaves its items to the destructor.
    ListedItems abandoned;
    for (int i = 0; i < int(ListedItems::itemsPerBlock) + 1; ++i)
        abandoned.append(numbered(i));
}

} // namespace Pallesk
