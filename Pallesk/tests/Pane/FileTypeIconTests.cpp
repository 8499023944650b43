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

} // namespace

TEST(FileTypeIcons, Probe)
{
    FileTypeResolver resolver;
    qInfo() << QIcon::themeName() << QIcon::fallbackThemeName() << QIcon::themeSearchPaths();
    for (const char* name : {"a.pdf", "a.txt", "a.png", "a.zip", "README"}) {
        const FileItem item = fileItem(QStringLiteral("/remote/") + QLatin1String(name));
        const QIcon icon = resolver.icon(item, false);
        qInfo() << name << resolver.contentType(item).iconName() << resolver.contentType(item).genericIconName()
                << icon.name() << paintedPixels(icon);
    }
    qInfo() << "folder" << paintedPixels(resolver.icon(folderItem("/remote/f"), false));
}
