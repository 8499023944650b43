/*
 * Checks that symbol names lead to pictures that really draw something. The first test takes its
 * names from the SVG files in the resource folder, while the next three hold fixed lists, which
 * also catch a symbol whose file has gone missing. The remaining tests cover unknown names,
 * tinting and the disabled look. Several tests read pixels back from rendered pixmaps, so a
 * QGuiApplication has to exist before they run, as QPixmap requires.
 */
#include "SymbolIcons.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(SymbolIcons, EveryKnownSymbolHasAnImageEvenWithoutATheme)
{
    const QStringList names = QDir(QStringLiteral(":/pallesk/symbols")).entryList({"*.svg"});
    // An empty listing would let the loop below pass without checking a single symbol, so the test
    // stops here.
    ASSERT_FALSE(names.isEmpty());
    for (QString name : names) {
        // Removes the four characters of ".svg", so "eye.slash.svg" becomes "eye.slash". Symbol
        // names contain dots themselves, so cutting at the first dot would give the wrong name.
        // The loop variable is a copy because chop() changes it.
        name.chop(4);
        EXPECT_TRUE(SymbolIcons::hasSymbol(name)) << name.toStdString();
        EXPECT_FALSE(SymbolIcons::bundledIcon(name).pixmap(16).isNull()) << name.toStdString();
        EXPECT_FALSE(SymbolIcons::icon(name).isNull()) << name.toStdString();
    }
    // These names don't come from the listing, so deleting one of their files fails here, while
    // the loop above would just run one round fewer.
    for (const char* name :
         {"eye", "eye.slash", "folder", "arrow.triangle.branch", "checkmark", "circle.fill"})
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;
}

// Every symbol a saved server's icon can be chosen from draws something: an unknown name would give a blank
// picture without any warning.
TEST(SymbolIcons, EveryServerIconChoiceHasAnImage)
{
    for (const char* name :
         {"server.rack", "externaldrive.connected.to.line.below", "cloud", "globe", "network", "terminal",
          "shippingbox", "archivebox", "house", "building.2", "briefcase", "film", "photo", "music.note",
          "cart", "lock.shield", "cpu", "gamecontroller"}) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(SymbolIcons::hasSymbol(symbol)) << name;
        const QImage drawn = SymbolIcons::bundledIcon(symbol).pixmap(24).toImage();
        // A wholly transparent image with an alpha channel has only zero bytes, so one non-zero
        // byte shows that something was drawn. Even pure black counts, since its alpha byte is
        // 255. A null pixmap gives an empty range, for which any_of is false, so it fails here
        // too.
        EXPECT_TRUE(std::any_of(drawn.constBits(), drawn.constBits() + drawn.sizeInBytes(),
                                [](uchar byte) { return byte != 0; }))
            << name << " draws nothing";
    }
}

// The symbols of the standard places, the volume rows, the container rows and the eject button: each draws
// something of its own under any theme.
TEST(SymbolIcons, EverySidebarSymbolHasAnImage)
{
    for (const char* name :
         {"house", "menubar.dock.rectangle", "doc", "arrow.down.circle", "photo", "music.note", "film",
          "icloud", "cloud", "folder", "network", "externaldrive", "internaldrive", "cube.transparent",
          "square.stack.3d.up", "shippingbox", "cylinder", "hammer", "eject.fill"}) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(SymbolIcons::hasSymbol(symbol)) << name;
        const QImage drawn = SymbolIcons::bundledIcon(symbol).pixmap(24).toImage();
        // A pixmap can have a size and still be fully transparent, so isNull() alone would not
        // notice a symbol that renders nothing.
        EXPECT_TRUE(std::any_of(drawn.constBits(), drawn.constBits() + drawn.sizeInBytes(),
                                [](uchar byte) { return byte != 0; }))
            << name << " draws nothing";
    }
}

// The palettes' row and field symbols.
TEST(SymbolIcons, EveryPaletteSymbolHasAnImage)
{
    for (const char* name :
         {"magnifyingglass", "arrow.right.circle", "command", "rectangle.split.2x1", "checklist",
          "checklist.checked", "checklist.unchecked", "arrow.left.arrow.right", "doc", "folder",
          "checkmark.circle", "plus.circle", "minus.circle", "clock.arrow.circlepath"}) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(SymbolIcons::hasSymbol(symbol)) << name;
        // Unlike the two lists above, this one goes through icon(), so the pixels checked are
        // those of whichever picture that lookup returns.
        const QImage drawn = SymbolIcons::icon(symbol).pixmap(24).toImage();
        EXPECT_TRUE(std::any_of(drawn.constBits(), drawn.constBits() + drawn.sizeInBytes(),
                                [](uchar byte) { return byte != 0; }))
            << name << " draws nothing";
    }
}

TEST(SymbolIcons, UnknownNamesHaveNoImage)
{
    EXPECT_FALSE(SymbolIcons::hasSymbol(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
    // A symbol without a theme counterpart gives a result that tests false, so a caller has to
    // check it before using the name.
    EXPECT_FALSE(SymbolIcons::themeName(QStringLiteral("circle")));
    EXPECT_EQ(SymbolIcons::themeName(QStringLiteral("eye")), QStringLiteral("view-visible"));
}

TEST(SymbolIcons, TintedSymbolsTakeTheColour)
{
    // ARGB32 stores colours without multiplying them by alpha, so red still reads 255 where a
    // pixel is slightly see-through.
    const QImage image = SymbolIcons::tintedIcon(QStringLiteral("circle.fill"), QColor(255, 0, 0), 16)
                             .pixmap(16)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // The centre comes from the image's real size, which can exceed 16 pixels on a high-density
    // screen. For a 16 by 16 image it is the pixel (8, 8).
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_GT(centre.alpha(), 200);
    // The corner lies outside the circle, so it must stay transparent: the tint colours the shape
    // and not the whole square.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(SymbolIcons, BundledSymbolsLookFadedWhenDisabled)
{
    // A disabled toolbar button must not look like an enabled one.
    const auto strongestAlpha = [](const QImage& image) {
        // Starting at 0 means an image without pixels gives 0, which then fails the check on the
        // normal icon.
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
        }
        return alpha;
    };
    const QIcon icon = SymbolIcons::bundledIcon(QStringLiteral("network"));
    const int normal = strongestAlpha(icon.pixmap(24, 24, QIcon::Normal).toImage());
    const int disabled = strongestAlpha(icon.pixmap(24, 24, QIcon::Disabled).toImage());
    EXPECT_GT(normal, 200);
    // Half is taken in whole numbers: with a normal alpha of 255 the limit is 127, so the disabled
    // icon may reach 126 at most.
    EXPECT_LT(disabled, normal / 2);
}
