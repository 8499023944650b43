// The icons of sidebar rows: symbols, theme icons, tag dots and ready images.
#include "SidebarIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

TEST(SidebarIconTest, EachKindDrawsOrIsMissing)
{
    EXPECT_FALSE(SidebarIcon::symbol("house").icon().isNull());
    EXPECT_TRUE(SidebarIcon::symbol("no.such.symbol").icon().isNull());
    EXPECT_TRUE(SidebarIcon::themeIcon("no-such-theme-icon").icon().isNull()) << "the row shows no icon";
    EXPECT_TRUE(SidebarIcon::themeIcon({}).icon().isNull());
    // A program's icon that the theme lacks falls back to its symbol, shown as a symbol.
    const auto service = SidebarIcon::themeIcon({"no-such-theme-icon", "nor-this"}, "cloud");
    EXPECT_FALSE(service.icon().isNull());
    EXPECT_EQ(service.shown(), SidebarIcon::symbol("cloud"));
    EXPECT_EQ(SidebarIcon::themeIcon("no-such-theme-icon").shown(),
              SidebarIcon::themeIcon("no-such-theme-icon"));
    EXPECT_NE(service, SidebarIcon::themeIcon({"no-such-theme-icon"}, "cloud"));

    // A tag is its colour dot, 12 points however large the row's icons are.
    const QIcon dot = SidebarIcon::tag({"Work", FileTagColor::red}).icon();
    const QImage image = dot.pixmap(QSize(22, 22), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(12, 12));
    const QColor centre = image.pixelColor(6, 6);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 120);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "inset by a point";

    QPixmap ready(8, 8);
    ready.fill(Qt::blue);
    const QIcon readyIcon(ready);
    EXPECT_EQ(SidebarIcon::image(readyIcon).icon().cacheKey(), readyIcon.cacheKey());

    EXPECT_EQ(SidebarIcon::symbol("cloud"), SidebarIcon::symbol("cloud"));
    EXPECT_NE(SidebarIcon::symbol("cloud"), SidebarIcon::themeIcon("cloud"));
    EXPECT_NE(SidebarIcon::tag({"Work", FileTagColor::red}), SidebarIcon::tag({"Work", FileTagColor::blue}));
}

} // namespace
