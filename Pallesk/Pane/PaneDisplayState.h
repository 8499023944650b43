#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// What the pane's status line shows.
struct PaneStatus {
    QString text;
    // An error shown in place of the status (red) until the next update.
    bool isError = false;
    std::optional<QString> toolTip;
    // The Git branch capsule beside the status line ("main ↑1 ↓2") and its tooltip; hidden when absent.
    std::optional<QString> gitBranchTitle;
    std::optional<QString> gitBranchToolTip;

    friend bool operator==(const PaneStatus&, const PaneStatus&) = default;
};

// The overlay over the file views: hidden, a message with a spinner and Cancel, or a failure with a detail
// and Try Again.
struct PaneOverlay {
    enum class Face { hidden, progress, failure };

    Face face = Face::hidden;
    QString message;
    std::optional<QString> detail;
    // Cancel (progress) or Try Again (failure).
    std::function<void()> action;

    [[nodiscard]] bool isVisible() const { return face != Face::hidden; }
};

// One item of the path control: the folder it stands for and its title.
struct PathComponent {
    QString path;
    QString title;

    friend bool operator==(const PathComponent&, const PathComponent&) = default;
};

} // namespace Pallesk
