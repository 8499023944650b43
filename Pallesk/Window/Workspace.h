#pragma once

#include "PaneTabsState.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace Pallesk {

// A named snapshot of the tabs of both sides.
struct Workspace {
    QUuid id;
    QString name;
    PaneTabsState left;
    PaneTabsState right;

    // "id" (the UUID's canonical text), "name", "left" and "right", all required when read.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<Workspace> fromJson(const QJsonObject& object);

    friend bool operator==(const Workspace&, const Workspace&) = default;
};

// "3 tabs on the left, 1 tab on the right".
[[nodiscard]] QString workspaceToolTip(const Workspace& workspace);

} // namespace Pallesk
