#pragma once

#include "ServerModules.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QString>

#include <optional>

namespace Pallesk {

struct SavedServer;

// The symbol and colour a user chose for a saved server. Stored as {"symbolName": …, "color": …}; a
// missing member or a colour that is not one of the raw values makes the icon unreadable.
struct ServerIcon {
    enum class Color { accent, red, orange, yellow, green, mint, teal, blue, indigo, purple, pink, gray };

    QString symbolName;
    Color color = Color::accent;

    // Every colour in menu order.
    [[nodiscard]] static const QList<Color>& allColors();
    // The stored name of a colour ("accent", "red", …).
    [[nodiscard]] static QString rawValue(Color color);
    // The colour whose stored name is exactly raw; none for any other text (letter case matters).
    [[nodiscard]] static std::optional<Color> colorFromRawValue(const QString& raw);
    // What a colour draws with: the palette's highlight for accent, the system colour table for the others.
    [[nodiscard]] static QColor systemColor(Color color);

    [[nodiscard]] QJsonObject toJson() const;
    // The icon of a stored object; none when a member is missing, of the wrong type or the colour unknown.
    [[nodiscard]] static std::optional<ServerIcon> fromJson(const QJsonObject& object);

    // Pictures, main thread only. Sizes are in device-independent pixels; the pixmaps are drawn for the
    // application's device pixel ratio.

    // The symbol in the icon's colour, fitted (never enlarged) and centred in a square of size; a null
    // pixmap when the symbol is unknown.
    [[nodiscard]] QPixmap image(qreal size) const;
    // The kind's text badge (SavedServerKind::badge: "SSH", "S3", "SMB", "DAV", "FTP") in white on a rounded
    // rectangle of the kind's colour, height high and as wide as the text needs, at least 1.45 × height.
    [[nodiscard]] static QPixmap kindBadgeImage(const QString& kind, qreal height);
    // What the badge says to assistive technology: "SFTP", "S3", "SMB", "WebDAV", "FTP".
    [[nodiscard]] static QString kindBadgeDescription(const QString& kind);
    // The picture of a saved server: its icon when it has one, else its kind's badge.
    [[nodiscard]] static QPixmap imageForServer(const SavedServer& server, qreal size);
    // The picture of the saved server a connected provider belongs to; the kind's badge when no saved
    // server has the provider's id; none when the provider is no server.
    [[nodiscard]] static std::optional<QPixmap> imageForProvider(const FileSystemProvider& provider,
                                                                 qreal size);

    friend bool operator==(const ServerIcon&, const ServerIcon&) = default;
};

[[nodiscard]] size_t qHash(const ServerIcon& icon, size_t seed = 0);

} // namespace Pallesk
