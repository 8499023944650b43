/*
 * Checks how lists of file items are ordered by name, size, modification date and status, in both
 * directions. Small helpers build items that differ in one field, and sortedNames() runs them
 * through FileSortOrder and reduces the answer to the shown names, which the tests compare.
 * Folders stay in front of files whatever the direction, equal keys fall back to the ascending
 * name, and items that are still equal keep their listing order. The last tests hold sort()
 * against precedes(), first pair by pair and then on a list long enough to be sorted in parts.
 */
#include "FileSortOrder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Pallesk {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Makes an item under /f/ with its flags off and its optional values empty; the helpers below
// change one field of it. The path matters too, because measured sizes are looked up by it, as
// with "/f/small".
FileItem file(const char* name)
{
    const auto text = s(name);
    return FileItem(QStringLiteral("/f/") + text, text, false, false, false, false, std::nullopt,
                    std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

FileItem folder(const char* name)
{
    auto item = file(name);
    item.isDirectory = true;
    return item;
}

FileItem sized(const char* name, std::optional<qint64> size)
{
    auto item = file(name);
    item.sizeInBytes = size;
    return item;
}

FileItem withStatus(const char* name, std::optional<FileItemStatus> status)
{
    auto item = file(name);
    item.status = std::move(status);
    return item;
}

QStringList names(const QList<FileItem>& items)
{
    QStringList result;
    // Takes the shown name and not the stored one, so an item named "z" with the display name "a"
    // appears as "a".
    for (const auto& item : items)
        result.append(item.shownName());
    return result;
}

// The hash maps an item's path to a measured size; left out, the items' own sizes count alone.
QStringList sortedNames(FileSortField field, bool ascending, const QList<FileItem>& items,
                        const QHash<QString, qint64>& measured = {})
{
    return names(FileSortOrder{field, ascending}.sort(items, measured));
}

TEST(FileSortFieldTests, RawValues)
{
    EXPECT_EQ(FileSortFields::all(),
              (QList<FileSortField>{FileSortField::name, FileSortField::size, FileSortField::modifiedAt,
                                    FileSortField::status}));
    for (const auto field : FileSortFields::all())
        EXPECT_EQ(FileSortFields::fromRawValue(FileSortFields::rawValue(field)), field);
    EXPECT_EQ(FileSortFields::rawValue(FileSortField::modifiedAt), s("modifiedAt"));
    // The match is exact: a different case, as in "modifiedat", or a trailing space, as in "size
    // ", gives no field.
    for (const char* text : {"Name", "date", "", "modifiedat", "size "})
        EXPECT_EQ(FileSortFields::fromRawValue(s(text)), std::nullopt) << text;
    EXPECT_EQ(FileSortOrder::standard(), (FileSortOrder{FileSortField::name, true}));
}

TEST(FileSortOrderTests, NamesNaturallyAndCaselessly)
{
    const QList<FileItem> items{file("file 10"), file("File 9"), file("file 1"), file("b"),
                                file("A"),       file("a2"),     file("a10")};
    // Runs of digits compare by their value, so "a2" comes before "a10", and "File 9" falls
    // between "file 1" and "file 10" because case does not count.
    EXPECT_EQ(sortedNames(FileSortField::name, true, items),
              (QStringList{s("A"), s("a2"), s("a10"), s("b"), s("file 1"), s("File 9"), s("file 10")}));
    EXPECT_LT(compareNames(s("file 9"), s("file 10")), 0);
    EXPECT_GT(compareNames(s("B"), s("a")), 0);
    // Names that differ only in case compare as equal, so the name cannot decide between them and
    // the listing order has to.
    EXPECT_EQ(compareNames(s("abc"), s("ABC")), 0);
}

TEST(FileSortOrderTests, FoldersComeFirstInBothDirections)
{
    const QList<FileItem> items{folder("b"), file("c"), folder("a"), file("d")};
    EXPECT_EQ(sortedNames(FileSortField::name, true, items), (QStringList{s("a"), s("b"), s("c"), s("d")}));
    // Descending turns the order around inside the folders and inside the files, but does not swap
    // the two groups.
    EXPECT_EQ(sortedNames(FileSortField::name, false, items), (QStringList{s("b"), s("a"), s("d"), s("c")}));
    for (const auto field : FileSortFields::all()) {
        const auto descending = sortedNames(field, false, items);
        EXPECT_TRUE(descending.indexOf(s("a")) < 2 && descending.indexOf(s("b")) < 2)
            << FileSortFields::rawValue(field).toStdString();
    }
}

TEST(FileSortOrderTests, PackagesSortAsFiles)
{
    // A package is a directory with isPackage set. If it were grouped with the folders, "Z.app"
    // would come before "a.txt" here.
    auto package = folder("Z.app");
    package.isPackage = true;
    EXPECT_EQ(sortedNames(FileSortField::name, true, {package, file("a.txt")}),
              (QStringList{s("a.txt"), s("Z.app")}));
}

TEST(FileSortOrderTests, DisplayNameIsWhatSortsByName)
{
    auto shownAsA = file("z");
    shownAsA.displayName = s("a");
    EXPECT_EQ(sortedNames(FileSortField::name, true, {file("m"), shownAsA}), (QStringList{s("a"), s("m")}));
}

TEST(FileSortOrderTests, SizesWithMeasuredFoldersAndNameTieBreak)
{
    // An unknown size is not the same as zero: it sorts below it, so "none" comes before "zero".
    EXPECT_EQ(sortedNames(FileSortField::size, true,
                          {sized("ten", 10), sized("none", std::nullopt), sized("zero", 0)}),
              (QStringList{s("none"), s("zero"), s("ten")}));

    auto measured = folder("measured");
    auto unmeasured = folder("unmeasured");
    // Only the first folder has an entry for its path. The other one's size stays unknown and
    // therefore sorts before the measured 5.
    EXPECT_EQ(sortedNames(FileSortField::size, true, {measured, unmeasured}, {{measured.path, 5}}),
              (QStringList{s("unmeasured"), s("measured")}));
    // A measured size wins over the item's own, whatever the item is.
    EXPECT_EQ(sortedNames(FileSortField::size, true, {sized("big", 100), sized("small", 1)},
                          {{s("/f/small"), 1000}}),
              (QStringList{s("big"), s("small")}));

    // Descending puts 9 first. The two items of size 7 are then ordered by name, and that
    // comparison is not reversed, so "a" stays before "B".
    EXPECT_EQ(sortedNames(FileSortField::size, false, {sized("B", 7), sized("a", 7), sized("c", 9)}),
              (QStringList{s("c"), s("a"), s("B")}))
        << "the name tie-break stays ascending";
    EXPECT_EQ(sortedNames(FileSortField::size, true, {sized("x", 5'000'000'000), sized("y", 1)}),
              (QStringList{s("y"), s("x")}));
}

TEST(FileSortOrderTests, ModificationDates)
{
    auto early = file("early");
    early.modifiedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    auto late = file("late");
    late.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QList<FileItem> items{late, file("undated"), early};
    // An item without a date counts as older than any dated one: first when ascending, last when
    // descending.
    EXPECT_EQ(sortedNames(FileSortField::modifiedAt, true, items),
              (QStringList{s("undated"), s("early"), s("late")}));
    EXPECT_EQ(sortedNames(FileSortField::modifiedAt, false, items),
              (QStringList{s("late"), s("early"), s("undated")}));
}

TEST(FileSortOrderTests, StatusPutsActiveItemsLastAscending)
{
    const QList<FileItem> items{
        withStatus("up2h", FileItemStatus{true, s("Up 2 hours")}),
        withStatus("exited", FileItemStatus{false, s("Exited")}),
        withStatus("up10m", FileItemStatus{true, s("Up 10 minutes")}),
        withStatus("none", std::nullopt),
        withStatus("unlabelled", FileItemStatus{false, std::nullopt}),
    };
    // Inactive items come before active ones, and a missing text before a present one. Texts
    // compare like names, so "Up 2 hours" precedes "Up 10 minutes" because 2 is less than 10; the
    // length of time plays no part. "none" and "unlabelled" tie and are ordered by name.
    EXPECT_EQ(sortedNames(FileSortField::status, true, items),
              (QStringList{s("none"), s("unlabelled"), s("exited"), s("up2h"), s("up10m")}));
    // The tied pair keeps its ascending name order here too, so this is not the ascending list
    // read backwards.
    EXPECT_EQ(sortedNames(FileSortField::status, false, items),
              (QStringList{s("up10m"), s("up2h"), s("exited"), s("none"), s("unlabelled")}));
}

TEST(FileSortOrderTests, EqualItemsKeepTheirListingOrder)
{
    auto first = file("same");
    auto second = file("SAME");
    // Both names compare as equal, so no sort key separates the two items. The different path lets
    // the comparison of the lists tell which one came first.
    second.path = s("/g/same");
    EXPECT_EQ(FileSortOrder{}.sort({first, second}), (QList<FileItem>{first, second}));
    EXPECT_EQ(FileSortOrder{}.sort({second, first}), (QList<FileItem>{second, first}));
}

TEST(FileSortOrderTests, PrecedesAgreesWithSort)
{
    const QList<FileItem> items{folder("b"),   sized("c", 3),       folder("a"),
                                sized("d", 1), sized("file 10", 2), sized("file 9", 2)};
    for (const auto field : FileSortFields::all()) {
        for (const bool ascending : {true, false}) {
            const FileSortOrder order{field, ascending};
            const auto sorted = order.sort(items);
            // Asks whether an item precedes its left neighbour. That must be false for ties as
            // well, so the check holds for equal items without fixing their order.
            for (qsizetype index = 1; index < sorted.size(); ++index)
                EXPECT_FALSE(order.precedes(sorted.at(index), sorted.at(index - 1)));
        }
    }
    EXPECT_TRUE(FileSortOrder{}.precedes(file("file 9"), file("file 10")));
}

// Large lists are sorted in runs on several threads and merged: the answer must be the one of a single stable
// sort, ties in their listing order included.
TEST(FileSortOrderTests, LargeListsSortAsOneStableSortWould)
{
    QList<FileItem> items;
    // Five runs here: an odd count leaves one run out of a round of merges.
    for (int index = 0; index < 21000; ++index) {
        // 7919 and 5000 share no factor, so the numbers run through all 5000 values in a scattered
        // order and then repeat: index 0 gives 0, index 1 gives 2919, index 5000 gives 0 again.
        // Each name therefore occurs four or five times, which produces the ties.
        const auto name = QByteArray("item ") + QByteArray::number((index * 7919) % 5000);
        // Every 13th item is a folder without a size; the others have sizes from 0 to 16, so sizes
        // tie often too.
        auto item = index % 13 == 0 ? folder(name.constData()) : sized(name.constData(), index % 17);
        // The path holds the listing index and is unique, so two items with the same name and size
        // can still be told apart when the lists are compared.
        item.path = QStringLiteral("/f/%1").arg(index);
        items.append(item);
    }
    for (const auto field : {FileSortField::name, FileSortField::size}) {
        for (const bool ascending : {true, false}) {
            const FileSortOrder order{field, ascending};
            auto expected = items;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const FileItem& a, const FileItem& b) { return order.precedes(a, b); });
            EXPECT_EQ(order.sort(items), expected);
            // A list handed over is sorted in place, and says where each item was.
            auto own = items;
            // A copied QList shares its storage until one side changes. Detaching makes this list
            // the sole owner before it is moved in, while items keeps the listing order needed
            // below.
            own.detach();
            std::vector<qsizetype> sources;
            const auto sorted = order.sort(std::move(own), {}, sources);
            EXPECT_EQ(sorted, expected);
            // Has to hold before the loop, which uses every position of sources as an index.
            ASSERT_EQ(sources.size(), size_t(items.size()));
            // sources[index] is the position in the unsorted list of the item that now stands at
            // index.
            for (qsizetype index = 0; index < sorted.size(); ++index)
                ASSERT_EQ(sorted[index].path, items[sources[size_t(index)]].path) << index;
        }
    }
}

} // namespace
} // namespace Pallesk
