#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// One thing the quick-open palette offers: a folder, a workspace, a saved server or a menu command. Equal
// scores rank by kind (folder first, command last). perform runs on the main thread after the palette has
// gone.
struct QuickOpenItem {
    enum class Kind { folder = 0, workspace = 1, server = 2, command = 3 };

    Kind kind = Kind::command;
    QString title;
    std::optional<QString> detail;
    std::optional<QString> shortcut;
    QIcon image;
    // A folder item's path; Spotlight folders already offered are left out by it.
    std::optional<QString> folderPath;
    qint64 rankBonus = 0;
    std::function<void()> perform;

    // The path with the home folder written as "~" (bytes that are no UTF-8 shown as U+FFFD).
    [[nodiscard]] static QString tildeAbbreviated(const QString& path);
};

} // namespace Pallesk
