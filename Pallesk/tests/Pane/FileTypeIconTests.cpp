#include "FileTypeResolver.h"

#include "DeferredProvider.h"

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
