#include "ListedItems.h"

#include <QTimeZone>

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

FileItem named(const QString& path, const QString& name)
{
    FileItem item;
    item.path = path;
    item.name = name;
    return item;
}

} // namespace

// Across several blocks: the order, an item replaced in a later block, and an empty gathering after take.
TEST(ListedItems, HandsOverEveryItemInOrderAcrossBlocks)
{
    const int count = int(ListedItems::itemsPerBlock) * 2 + 17;
    ListedItems items;
    for (int i = 0; i < count; ++i)
        items.append(numbered(i));
    ASSERT_EQ(items.size(), count);
    const auto changed = qsizetype(ListedItems::itemsPerBlock) + 5;
    FileItem replacement = numbered(int(changed));
    replacement.isDirectory = true;
    items.replace(changed, replacement);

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

// Held compactly or whole, every item comes back as it was given.
TEST(ListedItems, HandsOverEachItemUnchanged)
{
    QList<FileItem> given;
    FileItem file = named("/f/report.pdf", "report.pdf");
    file.sizeInBytes = 0;
    file.modifiedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc());
    file.contentType = QStringLiteral("application/pdf");
    given.append(file);
    FileItem other = named("/f/other.pdf", "other.pdf");
    other.contentType = QStringLiteral("application/pdf");
    other.modifiedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone(3600));
    given.append(other);
    FileItem folder = named("/f/.cache", ".cache");
    folder.isDirectory = true;
    folder.isHidden = true;
    given.append(folder);
    FileItem package = named("/f/App.app", "App.app");
    package.isDirectory = true;
    package.isPackage = true;
    given.append(package);
    FileItem link = named("/f/link", "link");
    link.isSymbolicLink = true;
    given.append(link);
    // Items a row can't hold: a name that isn't the end of the path, none at all, and the rarer fields.
    given.append(named("/", "My Server"));
    given.append(named("/f/empty", QString()));
    FileItem tagged = named("/f/tagged", "tagged");
    tagged.tags = {FileTag{QStringLiteral("Red")}};
    given.append(tagged);
    FileItem shown = named("/f/shown", "shown");
    shown.displayName = QStringLiteral("Shown");
    shown.kindDescription = QStringLiteral("Kind");
    shown.symbolName = QStringLiteral("doc");
    shown.cloudStatus = FileCloudStatus::downloaded;
    given.append(shown);

    ListedItems items;
    for (const FileItem& item : given)
        EXPECT_TRUE(items.append(item));
    QList<FileItem> taken = items.take();
    ASSERT_EQ(taken.size(), given.size());
    for (qsizetype i = 0; i < given.size(); ++i)
        EXPECT_EQ(taken[i], given[i]) << given[i].path.toStdString();

    // A name changed afterwards leaves its path alone.
    taken[0].name.append(QStringLiteral(".old"));
    EXPECT_EQ(taken[0].path, "/f/report.pdf");
    EXPECT_EQ(taken[0].name, "report.pdf.old");
}

TEST(ListedItems, TakesEachPathOnceTheFirstAnswerWinning)
{
    ListedItems items;
    FileItem first = named("/f/a", "a");
    first.sizeInBytes = 1;
    FileItem again = first;
    again.sizeInBytes = 2;
    FileItem asFolder = first;
    asFolder.isDirectory = true;
    EXPECT_TRUE(items.append(first));
    EXPECT_TRUE(items.append(named("/f/b", "b")));
    EXPECT_FALSE(items.append(again));
    EXPECT_FALSE(items.append(asFolder));
    EXPECT_EQ(items.size(), 2);

    // Many, each named twice, across blocks and as the table of paths grows.
    const int count = int(ListedItems::itemsPerBlock) * 3;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(items.append(numbered(i)), round == 0) << i;
    }
    EXPECT_EQ(items.size(), count + 2);

    const QList<FileItem> list = items.take({named("/f/before", "before")});
    ASSERT_EQ(list.size(), count + 3);
    EXPECT_EQ(list[0].path, "/f/before");
    EXPECT_EQ(list[1].sizeInBytes, 1);
    EXPECT_FALSE(list[1].isDirectory);
    EXPECT_EQ(list[2].path, "/f/b");

    // A gathering after take starts afresh.
    EXPECT_TRUE(items.append(first));
    EXPECT_EQ(items.size(), 1);
}

} // namespace Pallesk
