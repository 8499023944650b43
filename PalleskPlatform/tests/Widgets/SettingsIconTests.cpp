// The settings icon tile: corners and symbol scale with the side, and the symbol is drawn white on the
// colour.
#include "SettingsIcon.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Pallesk;

// The radius is a quarter of the side and the symbol 55 percent of it: 40 gives 10 and 22, 20
// gives 5 and 11.
TEST(SettingsIcon, CornersAndSymbolFollowTheSide)
{
    const struct {
        int side;
        qreal radius;
        int symbol;
    } cases[] = {{40, 10, 22}, {20, 5, 11}};
    for (const auto& c : cases) {
        SettingsIcon icon(QStringLiteral("checkmark"), Qt::blue, c.side);
        EXPECT_EQ(icon.size(), QSize(c.side, c.side));
        EXPECT_EQ(icon.cornerRadius(), c.radius);
        EXPECT_EQ(icon.symbolSide(), c.symbol);
    }
}

TEST(SettingsIcon, DrawsTheTileWithRoundedCorners)
{
    SettingsIcon icon(QStringLiteral("arrow.uturn.backward"), QColor(0, 122, 255), 40);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background, which would otherwise fill the cut
    // corners.
    icon.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner is cut";
    EXPECT_GT(qBlue(image.pixel(4, 20)), 150) << "the tile is filled with its colour";
    // The tile's colour has no red, so high red with high green means the symbol. The scan covers
    // its square: 22 pixels centred in 40 start at (40 - 22) / 2 = 9.
    bool white = false;
    for (int x = 9; x < 31 && !white; ++x)
        for (int y = 9; y < 31 && !white; ++y)
            white = qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200;
    EXPECT_TRUE(white) << "the symbol is drawn in white";
}
