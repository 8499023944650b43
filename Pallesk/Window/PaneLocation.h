#pragma once

#include "FileViewMode.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace Pallesk {

// The saved place of one tab.
struct PaneLocation {
    // The folder shown, in its provider's form: a local path, a path on the saved server, or the
    // tagged-items folder.
    QString path;
    // The saved server whose connection the tab showed; absent for this computer.
    std::optional<QUuid> savedServerID;
    // The tag whose tagged items the tab showed.
    std::optional<QString> tagName;
    std::optional<FileViewMode> viewMode;
    // The terminal's height in points; present only when the tab had its terminal open.
    std::optional<double> terminalHeight;
    // Absent: the pane keeps the application-wide setting.
    std::optional<bool> showsHiddenFiles;

    // Absent fields are left out of the object; null is never written.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when "path" is missing, a value has the wrong type, the view mode is unknown or the server
    // identifier is not a UUID. A missing key and null both mean no value; unknown keys are ignored.
    [[nodiscard]] static std::optional<PaneLocation> fromJson(const QJsonObject& object);

    friend bool operator==(const PaneLocation&, const PaneLocation&) = default;
};

// The UUID in its canonical 36-character form, upper-case hexadecimal.
[[nodiscard]] QString uuidText(const QUuid& uuid);
// Reads the canonical form in either case; nothing for any other text.
[[nodiscard]] std::optional<QUuid> uuidFromText(const QString& text);

} // namespace Pallesk
