#include "ServerIcon.h"

#include <QHash>
#include <QHashFunctions>

#include <array>

namespace Pallesk {
namespace {

constexpr std::array rawValues{"accent", "red",  "orange", "yellow", "green", "mint",
                               "teal",   "blue", "indigo", "purple", "pink",  "gray"};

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

QJsonObject ServerIcon::toJson() const
{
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
    return qHashMulti(seed, icon.symbolName, static_cast<int>(icon.color));
}

} // namespace Pallesk
