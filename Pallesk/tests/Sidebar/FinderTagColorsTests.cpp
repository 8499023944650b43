/*
 * Checks how tag dots are drawn, how a tag's name gives its colour, when the favourite tags fall
 * back to the standard ones, and how a symbol is fitted into a 16 by 16 square. Drawing is checked
 * by sampling single pixels against a known background and outline, which tells a filled dot, a
 * ring and an untouched spot apart. Favourites are read from defaults in a temporary folder.
 */
#include "FinderTagColors.h"

#include "Defaults.h"
#include "FittedSymbolImage.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::FinderTagColors;

namespace {

const QColor background(255, 255, 255);
const QColor outline(128, 128, 128);

// Named after its colour's label, which is also the form of the standard favourites.
FileTag tag(FileTagColor color)
{
    return FileTag{label(color), color};
}

} // namespace

TEST(FinderTagColors, DotsImageFitsAtMostThreeOverlappingDots)
{
    const QList<FileTag> five{tag(FileTagColor::gray), tag(FileTagColor::green), tag(FileTagColor::red),
                              tag(FileTagColor::blue), tag(FileTagColor::orange)};
    const auto image = makeTagDotsImage(five, 10, background, outline);
    ASSERT_TRUE(image);
    // Each further dot adds 0.55 of the diameter: 10 + 2 × 5.5 = 21.
    EXPECT_EQ(image->size(), QSize(21, 10));
    // The last three are drawn, left to right: red, blue, orange.
    EXPECT_EQ(image->pixelColor(3, 5).rgb(), tagColor(FileTagColor::red)->rgb());
    // The third dot starts at x = 11, so 17 is well inside it, just as 3 lies in the first dot
    // before the second begins at 5.5.
    EXPECT_EQ(image->pixelColor(17, 5).rgb(), tagColor(FileTagColor::orange)->rgb());

    EXPECT_EQ(makeTagDotsImage({tag(FileTagColor::blue)}, 10, background, outline)->size(), QSize(10, 10));
    // No tags give no image at all, not an empty one.
    EXPECT_FALSE(makeTagDotsImage({}, 10, background, outline));
    // The size stays fractional: the second dot adds 0.55 × 9 = 4.95.
    EXPECT_EQ(tagDotsSize(2, 9), QSizeF(9 + 4.95, 9));
}

TEST(FinderTagColors, AColourlessTagIsARing)
{
    const auto image = makeTagDotsImage({FileTag{"Work", FileTagColor::none}}, 20, background, outline);
    ASSERT_TRUE(image);
    // The centre shows the background and the spot near the top edge shows the outline, so the dot
    // is not filled.
    EXPECT_EQ(image->pixelColor(10, 10), background);
    const QColor ring = image->pixelColor(10, 2);
    // Clearly darker than white but not required to be exactly 128, since smoothing blends the
    // thin line. Equal red and blue mean it is a neutral grey.
    EXPECT_LT(ring.red(), 220);
    EXPECT_EQ(ring.red(), ring.blue());
    EXPECT_FALSE(tagColor(FileTagColor::none));
    const QImage single = tagDotImage(FileTagColor::none, 12, outline).toImage();
    // This function takes no background, so the inside of the ring is transparent instead.
    EXPECT_EQ(single.pixelColor(6, 6).alpha(), 0);
}

TEST(FinderTagColors, NamesTakeTheColourOfTheirLabel)
{
    // Upper and lower case don't matter for the colour, but the name is kept as written.
    EXPECT_EQ(makeFileTag("RED"), (FileTag{"RED", FileTagColor::red}));
    EXPECT_EQ(makeFileTag("Gray"), (FileTag{"Gray", FileTagColor::gray}));
    EXPECT_EQ(makeFileTag("Work"), (FileTag{"Work", FileTagColor::none}));
    EXPECT_EQ(makeFileTag("None"), (FileTag{"None", FileTagColor::none}));
}

TEST(FinderTagColors, FavouritesFallBackToTheSevenLabelColours)
{
    const QList<FileTag> standard{tag(FileTagColor::red),    tag(FileTagColor::orange),
                                  tag(FileTagColor::yellow), tag(FileTagColor::green),
                                  tag(FileTagColor::blue),   tag(FileTagColor::purple),
                                  tag(FileTagColor::gray)};
    // No defaults, defaults without the key and a list of blank names all lead to the same seven.
    EXPECT_EQ(finderFavoriteTagNames(nullptr), standard);
    Testing::TemporaryFolder folder;
    Defaults finder(QStringLiteral("finder"), folder.path());
    EXPECT_EQ(finderFavoriteTagNames(&finder), standard);
    finder.setStringList("FavoriteTagNames", {"", ""});
    EXPECT_EQ(finderFavoriteTagNames(&finder), standard);
    // Once one name is usable, the standard list no longer applies; the blank is skipped and the
    // order kept.
    finder.setStringList("FavoriteTagNames", {"Work", "", "green"});
    EXPECT_EQ(finderFavoriteTagNames(&finder),
              (QList<FileTag>{{"Work", FileTagColor::none}, {"green", FileTagColor::green}}));

    QStringList labels;
    for (const auto& entry : finderLabelColors())
        labels.append(entry.name);
    // This order differs from that of the favourites above, so neither list can be built from the
    // other as it stands.
    EXPECT_EQ(labels, (QStringList{"Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"}));
}

TEST(FittedSymbolImage, ShrinksToFitAndCentresButNeverGrows)
{
    // Halved to 16 by 8, then centred: (16 - 8) / 2 = 4 from the top.
    EXPECT_EQ(fittedSymbolRect(QSizeF(32, 16)), QRectF(0, 4, 16, 8));
    EXPECT_EQ(fittedSymbolRect(QSizeF(8, 8)), QRectF(4, 4, 8, 8));
    // The height decides: 16 / 20 = 0.8 gives 9.6 by 16, and (16 - 9.6) / 2 = 3.2 from the left.
    EXPECT_EQ(fittedSymbolRect(QSizeF(12, 20)), QRectF(3.2, 0, 9.6, 16));
    EXPECT_FALSE(fittedSymbolImage(QStringLiteral("no.such.symbol"), Qt::blue));
    const auto image = fittedSymbolImage(QStringLiteral("circle.fill"), QColor(0, 0, 255));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(16, 16));
    EXPECT_EQ(image->toImage().pixelColor(8, 8).blue(), 255);
    // The corner lies outside the circle and must stay transparent.
    EXPECT_EQ(image->toImage().pixelColor(0, 0).alpha(), 0);
}
