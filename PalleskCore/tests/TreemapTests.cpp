/*
 * Checks that a treemap layout gives one rectangle per size, in input order, with areas in
 * proportion to the sizes. Small cases compare exact coordinates worked out by hand, larger ones
 * use expectTiles to test the general rules. The last test exercises layoutRow, the step that cuts
 * one strip off the free rectangle.
 */
#include "Treemap.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

constexpr double tolerance = 1e-9;

void expectRect(const QRectF& actual, double x, double y, double width, double height, int index)
{
    EXPECT_NEAR(actual.x(), x, tolerance) << "rectangle " << index;
    EXPECT_NEAR(actual.y(), y, tolerance) << "rectangle " << index;
    EXPECT_NEAR(actual.width(), width, tolerance) << "rectangle " << index;
    EXPECT_NEAR(actual.height(), height, tolerance) << "rectangle " << index;
}

// Rectangles that stay inside the bounds, do not overlap in pairs and add up to the area of the
// bounds must cover it without gaps.
void expectTiles(const QList<QRectF>& rects, const QRectF& bounds)
{
    double area = 0;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        area += rects.at(i).width() * rects.at(i).height();
        EXPECT_GE(rects.at(i).left(), bounds.left() - tolerance);
        EXPECT_LE(rects.at(i).right(), bounds.right() + tolerance);
        EXPECT_GE(rects.at(i).top(), bounds.top() - tolerance);
        EXPECT_LE(rects.at(i).bottom(), bounds.bottom() + tolerance);
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            const auto overlap = rects.at(i).intersected(rects.at(j));
            EXPECT_LE(overlap.width() * overlap.height(), tolerance) << i << " and " << j << " overlap";
        }
    }
    EXPECT_NEAR(area, bounds.width() * bounds.height(), 1e-6);
}

TEST(TreemapTests, WorkedExample)
{
    const QRectF bounds(0, 0, 6, 4);
    const auto rects = Treemap::layout({6, 6, 4, 3, 2, 2, 1}, bounds);
    ASSERT_EQ(rects.size(), 7);
    // The sizes add up to 24, the area of 6 by 4, so one unit of size is one unit of area. The
    // first two make a column of 12 / 4 = 3 wide. Then 4 and 3 share a row 7 / 3 high across the
    // remaining width of 3. The last 5 units fill 3 by 5 / 3, with widths 1.2, 1.2 and 0.6.
    expectRect(rects[0], 0, 0, 3, 2, 0);
    expectRect(rects[1], 0, 2, 3, 2, 1);
    expectRect(rects[2], 3, 0, 12.0 / 7, 7.0 / 3, 2);
    expectRect(rects[3], 3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3, 3);
    expectRect(rects[4], 3, 7.0 / 3, 1.2, 5.0 / 3, 4);
    expectRect(rects[5], 4.2, 7.0 / 3, 1.2, 5.0 / 3, 5);
    expectRect(rects[6], 5.4, 7.0 / 3, 0.6, 5.0 / 3, 6);
    expectTiles(rects, bounds);
}

TEST(TreemapTests, SimpleLayouts)
{
    EXPECT_TRUE(Treemap::layout({}, QRectF(0, 0, 10, 10)).isEmpty());

    const auto whole = Treemap::layout({42}, QRectF(5, 7, 30, 20));
    ASSERT_EQ(whole.size(), 1);
    expectRect(whole[0], 5, 7, 30, 20, 0);

    const auto squares = Treemap::layout({1, 1}, QRectF(0, 0, 200, 100));
    ASSERT_EQ(squares.size(), 2);
    // Each half of the 20000 area is 10000, and the cut across the longer side makes two exact
    // squares.
    expectRect(squares[0], 0, 0, 100, 100, 0);
    expectRect(squares[1], 100, 0, 100, 100, 1);
}

TEST(TreemapTests, NothingToShareGivesZeroRectangles)
{
    const QRectF zero(0, 0, 0, 0);
    // The result keeps one entry per size even when the sizes or the bounds have no area, so
    // callers can still index it by item.
    const QList<QRectF> threeZeros{zero, zero, zero};
    EXPECT_EQ(Treemap::layout({0, 0, 0}, QRectF(0, 0, 10, 10)), threeZeros);
    EXPECT_EQ(Treemap::layout({1, 2, 3}, QRectF(4, 4, 0, 10)), threeZeros);
    EXPECT_EQ(Treemap::layout({1, 2, 3}, QRectF(4, 4, 10, 0)), threeZeros);
}

TEST(TreemapTests, AZeroSizeKeepsItsPlaceWithNoArea)
{
    const QRectF bounds(0, 0, 8, 4);
    const auto rects = Treemap::layout({4, 0, 2, 2}, bounds);
    ASSERT_EQ(rects.size(), 4);
    EXPECT_NEAR(rects[1].width() * rects[1].height(), 0, tolerance);
    // Which side is zero depends on the direction of the row, so either one may be the positive
    // side.
    EXPECT_TRUE(rects[1].width() > 0 || rects[1].height() > 0) << "full thickness of its row, zero length";
    expectTiles(rects, bounds);
}

TEST(TreemapTests, ManySizesTileTheRectangle)
{
    QList<double> sizes;
    // Gives values from 1 to 97 that jump up and down, so the layout is also tested on unsorted
    // sizes.
    for (int i = 60; i > 0; --i)
        sizes.append(i * i % 97 + 1);
    const QRectF bounds(8, 8, 784, 584);
    const auto rects = Treemap::layout(sizes, bounds);
    ASSERT_EQ(rects.size(), sizes.size());
    expectTiles(rects, bounds);
    double total = 0;
    for (const double size : sizes)
        total += size;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(rects[i].width() * rects[i].height(), sizes[i] / total * bounds.width() * bounds.height(),
                    1e-6)
            << i;
    }
}

TEST(TreemapTests, LayoutRowConsumesAStrip)
{
    QRectF wide(0, 0, 10, 4);
    // Here the numbers are areas, not shares: 12 over a height of 4 makes a column 3 wide, split
    // into heights 8 / 3 and 4 / 3. The passed rectangle shrinks to what is left, from x = 3 with
    // width 7.
    const auto column = Treemap::layoutRow({8, 4}, wide);
    ASSERT_EQ(column.size(), 2);
    expectRect(column[0], 0, 0, 3, 8.0 / 3, 0);
    expectRect(column[1], 0, 8.0 / 3, 3, 4.0 / 3, 1);
    expectRect(wide, 3, 0, 7, 4, 2);

    QRectF tall(1, 1, 2, 10);
    // In a tall rectangle the strip lies across the top: 4 / 2 = 2 high, so the rest starts at y =
    // 3.
    const auto strip = Treemap::layoutRow({4}, tall);
    expectRect(strip[0], 1, 1, 2, 2, 0);
    expectRect(tall, 1, 3, 2, 8, 1);

    QRectF unchanged(0, 0, 5, 5);
    // A row without area takes nothing from the free rectangle but still answers one empty
    // rectangle per size.
    EXPECT_EQ(Treemap::layoutRow({0, 0}, unchanged), (QList<QRectF>{QRectF(), QRectF()}));
    EXPECT_EQ(unchanged, QRectF(0, 0, 5, 5));
    EXPECT_TRUE(Treemap::layoutRow({}, unchanged).isEmpty());
}

} // namespace
} // namespace Pallesk
