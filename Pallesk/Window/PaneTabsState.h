#pragma once

#include "PaneLocation.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace Pallesk {

// The saved tabs of one side: its places from left to right and the selected one. The same form is nested
// in every saved workspace.
struct PaneTabsState {
    QList<PaneLocation> tabs;
    // Not range-checked: the tab set brings it into range.
    qint64 selectedIndex = 0;

    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when "tabs" or "selectedIndex" is missing or mistyped, or any tab is unreadable.
    [[nodiscard]] static std::optional<PaneTabsState> fromJson(const QJsonObject& object);

    [[nodiscard]] QByteArray toData() const;
    [[nodiscard]] static std::optional<PaneTabsState> fromData(const QByteArray& data);

    friend bool operator==(const PaneTabsState&, const PaneTabsState&) = default;
};

} // namespace Pallesk
