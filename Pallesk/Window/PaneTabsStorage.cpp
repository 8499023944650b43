/*
 * Loads and saves the tabs of a side in the defaults, trying the tab list first and then the
 * single older location.
 */
#include "PaneTabsStorage.h"

#include <QJsonDocument>

namespace Pallesk {

namespace {

QString tabsKey(PaneSide side)
{
    return QStringLiteral("PaneTabs.") + paneSideName(side);
}

QString olderLocationKey(PaneSide side)
{
    return QStringLiteral("PaneLocation.") + paneSideName(side);
}

std::optional<PaneLocation> decodeLocation(const QByteArray& data)
{
    const auto document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    return PaneLocation::fromJson(document.object());
}

} // namespace

std::optional<PaneTabsState> loadTabsState(PaneSide side, const Defaults& defaults)
{
    if (const auto data = defaults.data(tabsKey(side))) {
        // A state that decodes but has no tabs also falls through to the older key.
        if (auto state = PaneTabsState::fromData(*data); state && !state->tabs.isEmpty())
            return state;
    }
    if (const auto data = defaults.data(olderLocationKey(side))) {
        // The single place becomes a one-tab state with index 0.
        if (auto location = decodeLocation(*data))
            return PaneTabsState{{std::move(*location)}, 0};
    }
    return std::nullopt;
}

void saveTabsState(const PaneTabsState& state, PaneSide side, Defaults& defaults)
{
    defaults.setData(tabsKey(side), state.toData());
    // Once removed, the older place cannot reappear if the tab list later turns out unreadable.
    defaults.remove(olderLocationKey(side));
}

} // namespace Pallesk
