/*
 * Turns a symbol name into an icon by way of one table and one resource path. icon takes the
 * desktop theme's image when the table names one and the theme has it, and otherwise the bundled
 * SVG; tintedIcon starts from whatever icon gave and recolours its pixels. Bundled drawings are
 * wrapped in an engine that fades them when disabled, while themed ones come as the theme supplies
 * them. A name with no image travels through these steps as a null icon, so callers can test
 * isNull.
 */
#include "SymbolIcons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace Pallesk::SymbolIcons {

namespace {

// Symbol names and the freedesktop icon that stands for each; an empty theme name means the bundled image
// is the only one.
const QHash<QString, QString>& themeNames()
{
    // Built on the first call and kept for the life of the program, so iterators from separate
    // calls belong to the same table, as themeName needs when it compares constFind with constEnd.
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
        {QStringLiteral("arrow.triangle.merge"), QString()},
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
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("menubar.dock.rectangle"), QStringLiteral("user-desktop")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("tag"), QString()},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-list-icons")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-details")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("view-file-columns")},
        {QStringLiteral("questionmark.folder"), QStringLiteral("folder-important")},
        // The symbols a saved server's icon can show, drawn only from the bundled images so that a
        // server looks the same under every theme.
        {QStringLiteral("server.rack"), QString()},
        {QStringLiteral("externaldrive.connected.to.line.below"), QString()},
        {QStringLiteral("cloud"), QString()},
        {QStringLiteral("globe"), QString()},
        {QStringLiteral("network"), QString()},
        {QStringLiteral("shippingbox"), QString()},
        {QStringLiteral("archivebox"), QString()},
        {QStringLiteral("opticaldisc"), QStringLiteral("media-optical")},
        {QStringLiteral("building.2"), QString()},
        {QStringLiteral("briefcase"), QString()},
        {QStringLiteral("film"), QString()},
        {QStringLiteral("photo"), QString()},
        {QStringLiteral("music.note"), QString()},
        {QStringLiteral("cart"), QString()},
        {QStringLiteral("lock.shield"), QString()},
        {QStringLiteral("cpu"), QString()},
        {QStringLiteral("gamecontroller"), QString()},
        // The sidebar's own symbols: the cloud drive and the rows of a container engine (and its top folder).
        {QStringLiteral("icloud"), QString()},
        {QStringLiteral("cube.transparent"), QString()},
        {QStringLiteral("square.stack.3d.up"), QString()},
        {QStringLiteral("cylinder"), QString()},
        {QStringLiteral("hammer"), QString()},
        // The batch-rename sheet's header.
        {QStringLiteral("pencil"), QString()},
    };
    return names;
}

// The bundled drawings are black strokes that the SVG engine draws alike in every mode, so a disabled
// toolbar button would look enabled. This engine draws the disabled mode faded, as themed icons are.
class BundledIconEngine : public QIconEngine {
public:
    explicit BundledIconEngine(QIcon source) : m_source(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->save();
        // Multiplied, not simply set, so that a caller who already paints at half opacity gets
        // 0.175 rather than 0.35; save and restore keep the change out of the caller's later
        // drawing.
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * disabledOpacity);
        m_source.paint(painter, rect, Qt::AlignCenter, drawnMode(mode), state);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap drawn = m_source.pixmap(size, scale, drawnMode(mode), state);
        if (mode != QIcon::Disabled || drawn.isNull())
            return drawn;
        // drawn.size() counts device pixels: a 32-point icon at scale 2 makes a 64-pixel pixmap.
        // Copying the ratio makes drawPixmap at the origin cover the copy exactly, and the
        // transparent fill is needed because a new pixmap's contents are undefined.
        QPixmap faded(drawn.size());
        faded.setDevicePixelRatio(drawn.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(disabledOpacity);
        painter.drawPixmap(0, 0, drawn);
        return faded;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, drawnMode(mode), state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.availableSizes(drawnMode(mode), state);
    }

    bool isNull() override { return m_source.isNull(); }
    // QIcon clones its engine when a shared icon is about to be changed. The new engine belongs to
    // the caller, and the source icon inside it is an implicitly shared copy.
    [[nodiscard]] QIconEngine* clone() const override { return new BundledIconEngine(m_source); }

private:
    static constexpr qreal disabledOpacity = 0.35;
    // Asks the source for its normal image when the disabled one is wanted, so that the only
    // fading is the one done in this class; other modes pass through.
    static QIcon::Mode drawnMode(QIcon::Mode mode) { return mode == QIcon::Disabled ? QIcon::Normal : mode; }

    QIcon m_source;
};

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
    // A missing drawing must come out as a null icon, because tintedIcon tests for that. The
    // engine is created only for a file that exists, and the QIcon it is given to takes ownership
    // of it.
    if (!QFile::exists(path))
        return {};
    return QIcon(new BundledIconEngine(QIcon(path)));
}

QIcon icon(const QString& symbolName)
{
    const QIcon bundled = bundledIcon(symbolName);
    // A name with an empty table entry goes straight to the bundled image, as does one whose icon
    // the current theme lacks: "eye" asks for view-visible first, "tag" does not ask the theme.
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
    // SourceIn keeps each pixel's transparency and replaces its colour, so with an opaque colour a
    // half-transparent edge pixel stays half-transparent and the empty background stays empty. A
    // theme icon of many colours therefore comes out flat, in one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    // Painting has to end before the pixmap is copied into the icon, as a pixmap must not be
    // copied while a painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace Pallesk::SymbolIcons
