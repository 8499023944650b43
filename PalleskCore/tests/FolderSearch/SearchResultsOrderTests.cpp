#include "SearchResultsOrder.h"

#include "InMemoryProvider.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

QList<FileItem> results(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<FileItem> items;
    for (int index = 0; index < count; ++index) {
        // Repeated names and sizes, so that ties decide part of the order.
        FileItem item = Testing::makeItem(
            QStringLiteral("/found/%1/file %2").arg(index).arg(random.bounded(40)), random.bounded(5) == 0);
        item.sizeInBytes = random.bounded(3) * 1000;
        items.append(item);
    }
    return items;
}

} // namespace

TEST(SearchResultsOrder, GrowingResultsKeepTheOrderOfAWholeSort)
{
    const QList<FileItem> all = results(600, 7);
    for (const FileSortOrder order :
         {FileSortOrder{FileSortField::name, true}, FileSortOrder{FileSortField::size, false}}) {
        SearchResultsOrder sorted;
        for (qsizetype published = 0; published <= all.size(); published += 97) {
            const QList<FileItem> prefix = all.first(std::min(published, all.size()));
            EXPECT_EQ(sorted.update(prefix, order), order.sort(prefix)) << published;
        }
        EXPECT_EQ(sorted.update(all, order), order.sort(all));
    }
}

TEST(SearchResultsOrder, OtherChangesAreSortedAfresh)
{
    const QList<FileItem> all = results(200, 11);
    SearchResultsOrder sorted;
    const FileSortOrder byName;
    sorted.update(all, byName);

    // A refresh that dropped an item, and another order.
    QList<FileItem> refreshed = all;
    refreshed.removeAt(3);
    EXPECT_EQ(sorted.update(refreshed, byName), byName.sort(refreshed));
    const FileSortOrder bySize{FileSortField::size, true};
    EXPECT_EQ(sorted.update(refreshed, bySize), bySize.sort(refreshed));
    // A changed item at the same place.
    refreshed[0].sizeInBytes = 123456;
    EXPECT_EQ(sorted.update(refreshed, bySize), bySize.sort(refreshed));
}
