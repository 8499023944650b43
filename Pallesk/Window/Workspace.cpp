/*
 * Converts a workspace to and from JSON and words its tooltip. Reading is all or nothing: a
 * workspace results only if each of the four fields has the right type and converts. Writer and
 * reader share the key names, so both must change together.
 */
#include "Workspace.h"

namespace Pallesk {

namespace {

QString tabCountText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 tab") : QStringLiteral("%1 tabs").arg(count);
}

} // namespace

QJsonObject Workspace::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), uuidText(id)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("left"), left.toJson()},
                       {QStringLiteral("right"), right.toJson()}};
}

std::optional<Workspace> Workspace::fromJson(const QJsonObject& object)
{
    const auto id = object.value(QStringLiteral("id"));
    const auto name = object.value(QStringLiteral("name"));
    const auto left = object.value(QStringLiteral("left"));
    const auto right = object.value(QStringLiteral("right"));
    // A missing key gives an undefined value, which fails its type test just like a value of the
    // wrong type.
    if (!id.isString() || !name.isString() || !left.isObject() || !right.isObject())
        return std::nullopt;
    auto uuid = uuidFromText(id.toString());
    auto leftState = PaneTabsState::fromJson(left.toObject());
    auto rightState = PaneTabsState::fromJson(right.toObject());
    // The right JSON type is not enough: a string may be no UUID, an object no tab state.
    if (!uuid || !leftState || !rightState)
        return std::nullopt;
    return Workspace{*uuid, name.toString(), std::move(*leftState), std::move(*rightState)};
}

QString workspaceToolTip(const Workspace& workspace)
{
    return tabCountText(workspace.left.tabs.size()) + QStringLiteral(" on the left, ") +
           tabCountText(workspace.right.tabs.size()) + QStringLiteral(" on the right");
}

} // namespace Pallesk
