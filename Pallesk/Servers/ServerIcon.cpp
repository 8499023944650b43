/*
 * Draws the pictures that stand for servers and turns a chosen symbol and colour into JSON and
 * back. A request ends in one of two painters: image tints a symbol, and kindBadgeImage writes a
 * short text on a rounded rectangle. The functions for a saved server and for a provider choose
 * between them, preferring the icon when one is set. Enum values, stored names and the fixed
 * colours are matched by position alone, so their orders must change together.
 */
#include "ServerIcon.h"

#include "SavedServer.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "ServerConnector.h"
#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <array>
#include <cmath>

namespace Pallesk {
namespace {

// Indexed by the numeric value of Color and also the text that is stored: a new colour needs the
// same position here and in the enum, and renaming an entry makes icons stored under the old name
// unreadable.
constexpr std::array rawValues{"accent", "red",  "orange", "yellow", "green", "mint",
                               "teal",   "blue", "indigo", "purple", "pink",  "gray"};

// The badge of the kind stored under key; a kind of provider that is no saved server shows its key.
KindBadge badgeOf(const QString& key)
{
    if (const auto kind = SavedServerKinds::find(key))
        return kind->badge();
    return {key.toUpper(), SystemColors::gray, key};
}

qreal devicePixelRatio()
{
    // Without an application object there is no ratio to ask for, so one device pixel per unit is
    // assumed.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// A transparent pixmap of width by height device-independent pixels.
QPixmap blankPixmap(qreal width, qreal height)
{
    const qreal ratio = devicePixelRatio();
    // Rounded up so that a fractional ratio never cuts off the last row or column: 17 wide at
    // ratio 1.25 is 21.25, which becomes 22 device pixels.
    QPixmap pixmap(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap starts with undefined content, so it has to be cleared before anything is
    // painted over part of it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

const QList<ServerIcon::Color>& ServerIcon::allColors()
{
    static const QList<Color> colors = [] {
        QList<Color> all;
        for (size_t i = 0; i < rawValues.size(); ++i)
            all.append(static_cast<Color>(i));
        return all;
    }();
    return colors;
}

QString ServerIcon::rawValue(Color color)
{
    return QString::fromLatin1(rawValues.at(static_cast<size_t>(color)));
}

std::optional<ServerIcon::Color> ServerIcon::colorFromRawValue(const QString& raw)
{
    for (size_t i = 0; i < rawValues.size(); ++i) {
        if (raw == QLatin1String(rawValues[i]))
            return static_cast<Color>(i);
    }
    return std::nullopt;
}

QColor ServerIcon::systemColor(Color color)
{
    // The system colours of red … gray, in the order of the cases.
    static constexpr std::array<QRgb, 11> fixed{
        SystemColors::red,    SystemColors::orange, SystemColors::yellow, SystemColors::green,
        SystemColors::mint,   SystemColors::teal,   SystemColors::blue,   SystemColors::indigo,
        SystemColors::purple, SystemColors::pink,   SystemColors::gray};
    // Accent is read from the palette at each call and so follows a theme change. It has no entry
    // in fixed, hence the minus one below: red is 1 in the enum and 0 in the table.
    if (color == Color::accent)
        return QApplication::palette().color(QPalette::Highlight);
    return QColor::fromRgba(fixed.at(static_cast<size_t>(color) - 1));
}

QPixmap ServerIcon::image(qreal size) const
{
    const QIcon symbol = SymbolIcons::icon(symbolName);
    if (symbol.isNull() || size <= 0)
        return {};
    // The symbol at 0.8 × size, as its image gives it at that size, then shrunk to fit the square.
    const int pointSize = std::max(1, int(std::lround(0.8 * size)));
    const QSizeF natural = symbol.actualSize(QSize(pointSize, pointSize));
    if (natural.isEmpty())
        return {};
    // The 1.0 prevents enlarging. For size 20 and a natural size of 25 × 16 the factors are 1,
    // 1.25 and 0.8, so the symbol is drawn at 20 × 12.8.
    const qreal scale = std::min({1.0, size / natural.height(), size / natural.width()});
    const QSizeF drawn = natural * scale;
    const qreal ratio = devicePixelRatio();
    QPixmap tinted = symbol.pixmap(drawn.toSize(), ratio);
    if (tinted.isNull())
        return {};
    {
        QPainter painter(&tinted);
        // SourceIn keeps the symbol's alpha and replaces its colour, so the fill shows only where
        // the symbol has pixels.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()), systemColor(color));
    }
    QPixmap picture = blankPixmap(size, size);
    QPainter painter(&picture);
    const QSizeF placed = tinted.deviceIndependentSize();
    painter.drawPixmap(QPointF((size - placed.width()) * 0.5, (size - placed.height()) * 0.5), tinted);
    return picture;
}

QPixmap ServerIcon::kindBadgeImage(const QString& kind, qreal height)
{
    if (height <= 0)
        return {};
    const KindBadge badge = badgeOf(kind);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(std::max(1, int(std::floor(0.6 * height))));
    const QString text = badge.text;
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text);
    const qreal textHeight = metrics.height();
    // At height 16 the minimum is round(23.2) = 23. A text 12 wide needs ceil(19.2) = 20 and
    // leaves it at 23; one 20 wide needs ceil(27.2) = 28 and widens the badge.
    const qreal width = std::max(std::round(1.45 * height), std::ceil(0.45 * height + textWidth));

    QPixmap picture = blankPixmap(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width, height), 0.25 * height, 0.25 * height);
    painter.fillPath(shape, QColor::fromRgba(badge.color));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The rectangle has the measured size of the text and is itself centred, so left and top
    // alignment suffice; TextDontClip spares glyph edges that reach beyond it.
    painter.drawText(QRectF((width - textWidth) * 0.5, (height - textHeight) * 0.5, textWidth, textHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    return picture;
}

QString ServerIcon::kindBadgeDescription(const QString& kind)
{
    return badgeOf(kind).description;
}

QPixmap ServerIcon::imageForServer(const SavedServer& server, qreal size)
{
    if (server.icon)
        return server.icon->image(size);
    return kindBadgeImage(server.destination.kind(), size);
}

std::optional<QPixmap> ServerIcon::imageForProvider(const FileSystemProvider& provider, qreal size)
{
    const auto kind = serverKind(provider);
    if (!kind)
        return std::nullopt;
    // A provider without a saved server and a saved server without an icon both fall through to
    // the kind's badge.
    const auto server = SavedServerStore::shared().serverForProviderID(provider.id());
    if (server && server->icon)
        return server->icon->image(size);
    return kindBadgeImage(*kind, size);
}

QJsonObject ServerIcon::toJson() const
{
    // The colour is stored by name, not by number, so stored icons survive a reordering of the
    // enum as long as rawValues is reordered with it.
    return {{QStringLiteral("symbolName"), symbolName}, {QStringLiteral("color"), rawValue(color)}};
}

std::optional<ServerIcon> ServerIcon::fromJson(const QJsonObject& object)
{
    const auto symbol = object.value(QStringLiteral("symbolName"));
    const auto colorValue = object.value(QStringLiteral("color"));
    if (!symbol.isString() || !colorValue.isString())
        return std::nullopt;
    const auto color = colorFromRawValue(colorValue.toString());
    if (!color)
        return std::nullopt;
    return ServerIcon{symbol.toString(), *color};
}

size_t qHash(const ServerIcon& icon, size_t seed)
{
    // Covers both members that operator== compares, so equal icons hash alike.
    return qHashMulti(seed, icon.symbolName, static_cast<int>(icon.color));
}

} // namespace Pallesk
