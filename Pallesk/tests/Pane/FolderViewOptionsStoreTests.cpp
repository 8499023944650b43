/*
 * Checks how sort order and view mode are remembered per folder, in memory and in the stored JSON
 * array. An entry is keyed by provider id and path, as in local:/a, and the most recently changed
 * one comes first. Changes made through the store are written to Defaults, from which a newly
 * built store reads them back. The last two tests use that route by editing the array and then
 * constructing a second store.
 */
#include "FolderViewOptionsStore.h"

#include "Defaults.h"
#include "TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Pallesk;
using Entry = FolderViewOptionsStore::Entry;

namespace {

// Member order matters: defaults needs the path of folder, and store needs defaults, so each must
// be declared after what it uses.
class FolderViewOptionsStoreTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("test"), folder.path()};
    FolderViewOptionsStore store{defaults};
};

const FileSortOrder sizeDescending{FileSortField::size, false};

} // namespace

TEST_F(FolderViewOptionsStoreTest, StandardOrderLeavesNoEntryUnlessAViewModeIsStored)
{
    store.setSortOrder("/a", "local", sizeDescending);
    EXPECT_EQ(store.sortOrder("/a", "local"), sizeDescending);
    // Setting the standard order erases the stored order, and an entry with nothing else in it
    // disappears.
    store.setSortOrder("/a", "local", FileSortOrder::standard());
    EXPECT_TRUE(store.entries().isEmpty());

    store.setViewMode("/b", "local", FileViewMode::icons);
    store.setSortOrder("/b", "local", sizeDescending);
    store.setSortOrder("/b", "local", FileSortOrder::standard());
    ASSERT_EQ(store.entries().size(), 1);
    // The view mode keeps the entry alive, with both sort fields cleared rather than holding the
    // standard order.
    EXPECT_EQ(store.entries().first(), (Entry{"local:/b", std::nullopt, std::nullopt, FileViewMode::icons}));
    EXPECT_FALSE(store.sortOrder("/b", "local"));
}

TEST_F(FolderViewOptionsStoreTest, NewestChangesComeFirstAndTheOldestFallOff)
{
    // 501 folders, /f0 to /f500, against a limit of 500: the last one added is first and /f0 has
    // been pushed out.
    for (int index = 0; index < 501; ++index)
        store.setViewMode(QStringLiteral("/f%1").arg(index), "local", FileViewMode::list);
    ASSERT_EQ(store.entries().size(), 500);
    EXPECT_EQ(store.entries().first().folderKey, "local:/f500");
    EXPECT_FALSE(store.entry("/f0", "local"));

    // /f1 is now the oldest entry. Changing it moves it to the front without adding a second
    // entry, so the size stays 500.
    store.setSortOrder("/f1", "local", sizeDescending);
    EXPECT_EQ(store.entries().first().folderKey, "local:/f1");
    EXPECT_EQ(store.entries().size(), 500);
}

TEST_F(FolderViewOptionsStoreTest, KeysKeepProviderAndPathApart)
{
    store.setSortOrder("/p", "one", sizeDescending);
    store.setViewMode("/p", "two", FileViewMode::icons);
    // The path is used as given: /p and /p/ are different keys, which makes three entries in all.
    store.setViewMode("/p/", "one", FileViewMode::list);
    EXPECT_EQ(store.sortOrder("/p", "one"), sizeDescending);
    EXPECT_FALSE(store.sortOrder("/p", "two"));
    EXPECT_EQ(store.entry("/p/", "one")->viewMode, FileViewMode::list);
    EXPECT_EQ(store.entries().size(), 3);
}

TEST_F(FolderViewOptionsStoreTest, StoredFormLeavesAbsentFieldsOutAndReadsRecordByRecord)
{
    store.setSortOrder("/s", "local", sizeDescending);
    store.setViewMode("/v", "local", FileViewMode::list);
    const auto stored = defaults.array("FolderViewOptions");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at(0).toObject(), (QJsonObject{{"folderKey", "local:/v"}, {"viewMode", "list"}}));
    EXPECT_EQ(stored->at(1).toObject(),
              (QJsonObject{{"folderKey", "local:/s"}, {"sortField", "size"}, {"isAscending", false}}));

    // Two valid records plus five appended ones. A missing key, an unknown view mode or a wrongly
    // typed field drops the whole record, but the unknown sort field in /odd costs only its sort
    // order. Four entries remain, in stored order.
    QJsonArray edited = *stored;
    edited.append(QJsonObject{{"sortField", "size"}});                                 // no key
    edited.append(QJsonObject{{"folderKey", "local:/bad"}, {"viewMode", "gallery"}});  // unknown mode
    edited.append(QJsonObject{{"folderKey", "local:/num"}, {"isAscending", 1}});        // wrong type
    edited.append(QJsonObject{{"isAscending", true}, {"folderKey", "local:/up"}, {"sortField", "size"}});
    edited.append(QJsonObject{{"folderKey", "local:/odd"}, {"sortField", "colour"}});
    defaults.setArray("FolderViewOptions", edited);

    FolderViewOptionsStore reloaded(defaults);
    QStringList keys;
    for (const auto& entry : reloaded.entries())
        keys.append(entry.folderKey);
    EXPECT_EQ(keys, (QStringList{"local:/v", "local:/s", "local:/up", "local:/odd"}));
    EXPECT_EQ(reloaded.sortOrder("/up", "local"), (FileSortOrder{FileSortField::size, true}));
    EXPECT_FALSE(reloaded.sortOrder("/odd", "local"));
    EXPECT_FALSE(reloaded.sortOrder("/v", "local"));
}

// The record names a field but no isAscending, which must read as true.
TEST_F(FolderViewOptionsStoreTest, AnAbsentDirectionIsAscending)
{
    defaults.setArray("FolderViewOptions", QJsonArray{QJsonObject{{"folderKey", "x:/a"}, {"sortField", "size"}}});
    FolderViewOptionsStore reloaded(defaults);
    EXPECT_EQ(reloaded.sortOrder("/a", "x"), (FileSortOrder{FileSortField::size, true}));
}
