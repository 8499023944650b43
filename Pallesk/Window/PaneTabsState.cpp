/*
 * Converts the saved tabs of a side to JSON and back, with the byte forms as thin wrappers around
 * the object forms. Reading is all or nothing: one bad part rejects the whole state.
 */
#include "PaneTabsState.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace Pallesk {

namespace {
const QString tabsKey = QStringLiteral("tabs");
const QString selectedIndexKey = QStringLiteral("selectedIndex");
constexpr double largestExactInteger = 9007199254740992.0;
} // namespace

QJsonObject PaneTabsState::toJson() const
{
    QJsonArray array;
    for (const auto& tab : tabs)
        array.append(tab.toJson());
    return QJsonObject{{tabsKey, array}, {selectedIndexKey, selectedIndex}};
}

std::optional<PaneTabsState> PaneTabsState::fromJson(const QJsonObject& object)
{
    const auto tabs = object.value(tabsKey);
    const auto index = object.value(selectedIndexKey);
    // A missing key reads as an undefined value and fails here too.
    if (!tabs.isArray() || !index.isDouble())
        return std::nullopt;
    const double number = index.toDouble();
    // Rejects fractions such as 1.5 and anything beyond 2^53, where doubles skip integers; the
    // bound also keeps the cast to qint64 defined. Negative whole numbers pass.
    if (std::floor(number) != number || std::abs(number) > largestExactInteger)
        return std::nullopt;
    PaneTabsState state;
    state.selectedIndex = qint64(number);
    for (const auto& element : tabs.toArray()) {
        auto location = element.isObject() ? PaneLocation::fromJson(element.toObject()) : std::nullopt;
        if (!location)
            return std::nullopt;
        state.tabs.append(std::move(*location));
    }
    return state;
}

QByteArray PaneTabsState::toData() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<PaneTabsState> PaneTabsState::fromData(const QByteArray& data)
{
    const auto document = QJsonDocument::fromJson(data);
    // Malformed JSON yields a null document, which is rejected here along with an array at the
    // root.
    if (!document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace Pallesk
