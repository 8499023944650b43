/*
 * Checks the size and the drawing of the badge icons made from a label, a symbol and a tint.
 * Expected widths are computed from font metrics and from the symbol width that StatusBadge itself
 * measures, so they hold for whatever system font is installed. The drawing test paints a badge
 * into an image and reads single pixels, with the application's palette changed for the moment of
 * painting.
 */
#include "StatusBadge.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

using namespace Pallesk;

namespace {

QFont referenceFont()
{
    // The size is fixed at 11 points, so the expected numbers do not depend on the application's
    // font size.
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    return font;
}

// The label measured in the system font at the reference size, medium weight.
QSizeF labelSize(const QString& label)
{
    QFont font = QApplication::font();
    font.setPointSizeF(referenceFont().pointSizeF());
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(label), metrics.height()};
}

QImage draw(const QIcon& icon)
{
    // An icon never reports more than its own largest size, so a very large request yields the
    // badge's real size.
    const QSize size = icon.actualSize(QSize(1000, 1000));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the alpha checks need a transparent start.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

} // namespace

TEST(StatusBadge, SizeFollowsTheLabelAndTheSymbol)
{
    // With an empty label only the symbol is measured. The same width is used for the branch
    // symbol below, so both symbols must be equally wide.
    const qreal symbolWidth =
        StatusBadge::measure(QString(), "apple.terminal", referenceFont()).symbolSize.width();
    ASSERT_GT(symbolWidth, 0);
    const int height = int(std::ceil(labelSize("Terminal").height())) + 2;

    struct Case {
        QString label;
        QString symbol;
        int width;
    };
    const QString branch = "feature/a-branch-name-that-goes-on-and-on-and-never-stops";
    // With a symbol 10 wide and a label 50 wide, both together take 12 + 10 + 3 + 50 = 75, the
    // symbol alone 25 and the label alone 65. An unknown symbol takes no room, and a long label is
    // not cut. The height is the same in each case.
    const Case cases[] = {
        {"Terminal", "apple.terminal", int(12 + symbolWidth + 3 + std::ceil(labelSize("Terminal").width()))},
        {QString(), "apple.terminal", int(15 + symbolWidth)},
        {"Terminal", "no.such.symbol", int(15 + std::ceil(labelSize("Terminal").width()))},
        {branch, "arrow.triangle.branch", int(12 + symbolWidth + 3 + std::ceil(labelSize(branch).width()))},
    };
    for (const auto& badge : cases) {
        const QIcon image = StatusBadge::makeImage(badge.label, badge.symbol, Qt::gray, referenceFont());
        ASSERT_FALSE(image.isNull()) << badge.symbol.toStdString();
        EXPECT_EQ(image.actualSize(QSize(1000, 1000)), QSize(badge.width, height))
            << badge.label.toStdString() << " " << badge.symbol.toStdString();
    }
}

TEST(StatusBadge, DrawsACapsuleInTheTintAndTheLabelInThePalettesTextColour)
{
    const QColor tint(0, 0, 255);
    const QIcon badge = StatusBadge::makeImage("Terminal", "no.such.symbol", tint, referenceFont());
    const QPalette original = QApplication::palette();
    QPalette red = original;
    red.setColor(QPalette::WindowText, Qt::red);
    // The badge already exists when the palette turns red, so red text proves that the colour is
    // looked up while painting. The palette is put back before the first check, so a failure
    // cannot leave it changed.
    QApplication::setPalette(red);
    const QImage image = draw(badge);
    QApplication::setPalette(original);

    const int middle = image.height() / 2;
    // The capsule: rounded off at the corner, the faint tint at the start of the middle line.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // At x = 3 the point lies inside the capsule but before the label, so it shows the tint alone.
    // At this low alpha the stored colour is rounded, hence ranges and not exact values.
    const QColor start = image.pixelColor(3, middle);
    EXPECT_NEAR(start.alphaF(), 0.22, 0.02);
    EXPECT_GT(start.blue(), 240);
    EXPECT_LT(start.red(), 20);
    // Without a symbol the label starts at 9 and is drawn in the text colour of the moment.
    bool hasRedText = false;
    // The capsule's alpha is about 0.22 * 255 = 56, so the limit of 150 lets only the text count.
    for (int x = 9; x < image.width() && !hasRedText; ++x)
        for (int y = 0; y < image.height() && !hasRedText; ++y)
            hasRedText = image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).alpha() > 150;
    EXPECT_TRUE(hasRedText);
}
