#include "FileTypeResolver.h"

#include "DeferredProvider.h"
#include "SymbolIcons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::fileItem;
using Testing::folderItem;

namespace {

// How many pixels of the icon drawn at 32 px are not transparent.
int paintedPixels(const QIcon& icon)
{
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return painted;
}

FileItem localItem(const char* name, std::optional<QString> contentType = std::nullopt)
{
    FileItem item = fileItem(QStringLiteral("/data/") + QLatin1String(name));
    item.contentType = std::move(contentType);
    return item;
}

} // namespace

// A machine without a desktop icon theme (the bare hicolor, or a theme name that is not installed) still
// shows each file type's own icon, looked up by the MIME type's icon name and then its generic one.
TEST(FileTypeIcons, EveryKindHasAVisibleIconOfItsTypeWithoutADesktopTheme)
{
    struct Case {
        FileItem item;
        const char* iconName;
    };
    const Case cases[] = {
        {localItem("paper.pdf"), "application-pdf"},
        {localItem("notes.txt"), "text-x-generic"},
        {localItem("photo.png"), "image-x-generic"},
        {localItem("song.mp3"), "audio-x-generic"},
        {localItem("film.mp4"), "video-x-generic"},
        {localItem("bundle.zip"), "package-x-generic"},
        {localItem("README"), "application-x-generic"},
        {localItem("pipe.pdf", QStringLiteral("inode/fifo")), "inode-fifo"},
        {localItem("socket", QStringLiteral("inode/socket")), "inode-socket"},
        {localItem("null", QStringLiteral("inode/chardevice")), "inode-chardevice"},
        {localItem("sda", QStringLiteral("inode/blockdevice")), "inode-blockdevice"},
        {localItem("gone.txt", QStringLiteral("inode/symlink")), "inode-symlink"},
        {folderItem("/data/folder"), "folder"},
    };
    const QString desktopTheme = QIcon::themeName();
    for (const char* theme : {"hicolor", "no-such-theme"}) {
        QIcon::setThemeName(QString::fromLatin1(theme));
        FileTypeResolver resolver;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(theme) + " " + c.item.name.toStdString());
            for (const bool isLocal : {true, false}) {
                const QIcon icon = resolver.icon(c.item, isLocal);
                EXPECT_EQ(icon.name(), QString::fromLatin1(c.iconName));
                EXPECT_GT(paintedPixels(icon), 100);
            }
        }
    }
    QIcon::setThemeName(desktopTheme);
}

TEST(FileTypeIcons, AKnownSymbolWinsAndAnUnknownOneFallsBackToTheType)
{
    const auto drawn = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    FileTypeResolver resolver;
    FileItem item = localItem("paper.pdf");
    const QImage typeImage = drawn(resolver.icon(item, false));

    item.symbolName = QStringLiteral("arrow.triangle.branch");
    ASSERT_TRUE(SymbolIcons::hasSymbol(*item.symbolName));
    EXPECT_EQ(drawn(resolver.icon(item, false)), drawn(SymbolIcons::icon(*item.symbolName)));
    EXPECT_NE(drawn(resolver.icon(item, false)), typeImage);

    item.symbolName = QStringLiteral("no.such.symbol");
    const QIcon fallback = resolver.icon(item, false);
    EXPECT_FALSE(fallback.isNull());
    EXPECT_EQ(drawn(fallback), typeImage);
}

TEST(FileTypeIcons, RemoteItemsAskOncePerType)
{
    FileTypeResolver resolver;
    EXPECT_EQ(resolver.cachedIconCount(), 0);
    const QIcon first = resolver.icon(localItem("a.pdf"), false);
    const QIcon second = resolver.icon(localItem("b.pdf"), false);
    EXPECT_EQ(resolver.cachedIconCount(), 1);
    EXPECT_EQ(first.cacheKey(), second.cacheKey()) << "the second PDF's icon comes from the cache";
    // The last extension types the name, whatever the server reported; a bare name takes the reported type.
    (void)resolver.icon(localItem("archive.tar.gz", QStringLiteral("text/plain")), false);
    (void)resolver.icon(localItem("README", QStringLiteral("text/markdown")), false);
    (void)resolver.icon(folderItem("/data/folder"), false);
    EXPECT_EQ(resolver.cachedIconCount(), 4);
    EXPECT_EQ(resolver.icon(localItem("README", QStringLiteral("text/markdown")), false).name(),
              resolver.icon(localItem("notes.md"), false).name());
}
