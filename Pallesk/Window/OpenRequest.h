#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Pallesk {

// A request to show places in the frontmost browser window: local items as file URLs, server folders as
// server URLs, and where they appear.
struct OpenRequest {
    enum class Placement {
        activePane, // "active": new tabs in the active side
        otherPane,  // "other": both sides shown, new tabs in the side that is not active
        sideBySide, // "sides": both sides shown, the first URL on the left, the rest on the right
    };

    QList<QUrl> urls;
    Placement placement = Placement::activePane;

    // Parses a program URL ("pallesk://open?path=…&placement=…"), given as written: the scheme and host are
    // compared exactly as they stand in the text. Nothing for anything that is not a program URL with at
    // least one usable place.
    [[nodiscard]] static std::optional<OpenRequest> fromUrl(const QString& urlText);

    [[nodiscard]] static std::optional<Placement> placementFromRawValue(const QString& rawValue);
    [[nodiscard]] static QString rawValue(Placement placement);

    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
};

} // namespace Pallesk
