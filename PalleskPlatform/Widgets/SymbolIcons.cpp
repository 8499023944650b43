#include "SymbolIcons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace Pallesk::SymbolIcons {

namespace {

// Symbol names and the freedesktop icon that stands for each; an empty theme name means the bundled image
// is the only one.
const QHash<QString, QString>& themeNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("eye"), QStringLiteral("view-visible")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-hidden")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("circle"), QString()},
        {QStringLiteral("circle.fill"), QString()},
        {QStringLiteral("icloud.and.arrow.down"), QString()},
        {QStringLiteral("arrow.down.circle"), QString()},
        {QStringLiteral("arrow.triangle.branch"), QString()},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("eject.fill"), QStringLiteral("media-eject")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("chevron.right.2"), QStringLiteral("go-last")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal")},
        {QStringLiteral("house"), QStringLiteral("user-home")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("computer")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("tag"), QString()},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-list-icons")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-details")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("view-file-columns")},
        {QStringLiteral("questionmark.folder"), QStringLiteral("folder-important")},
    };
    return names;
}

QString bundledPath(const QString& symbolName)
{
    return QStringLiteral(":/pallesk/symbols/%1.svg").arg(symbolName);
}

} // namespace

std::optional<QString> themeName(const QString& symbolName)
{
    const auto found = themeNames().constFind(symbolName);
    if (found == themeNames().constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

bool hasSymbol(const QString& symbolName)
{
    return themeNames().contains(symbolName) || QFile::exists(bundledPath(symbolName));
}

QIcon bundledIcon(const QString& symbolName)
{
    const QString path = bundledPath(symbolName);
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

QIcon icon(const QString& symbolName)
{
    const QIcon bundled = bundledIcon(symbolName);
    if (const auto theme = themeName(symbolName); theme && QIcon::hasThemeIcon(*theme))
        return QIcon::fromTheme(*theme, bundled);
    return bundled;
}

QIcon tintedIcon(const QString& symbolName, const QColor& color, int side)
{
    const QIcon source = icon(symbolName);
    if (source.isNull() || side <= 0)
        return {};
    QPixmap pixmap = source.pixmap(side, side);
    if (pixmap.isNull())
        return {};
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}

} // namespace Pallesk::SymbolIcons
