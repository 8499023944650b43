#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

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

    [[nodiscard]] QJsonObject toJson() const;
    // The icon of a stored object; none when a member is missing, of the wrong type or the colour unknown.
    [[nodiscard]] static std::optional<ServerIcon> fromJson(const QJsonObject& object);

    friend bool operator==(const ServerIcon&, const ServerIcon&) = default;
};

[[nodiscard]] size_t qHash(const ServerIcon& icon, size_t seed = 0);

} // namespace Pallesk
