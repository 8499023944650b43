#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// Share: the desktop's mail composer with the files attached (xdg-email). Without xdg-email there is
// nothing to share with, and the command is disabled.
namespace EmailShare {

// The xdg-email program, when installed.
[[nodiscard]] std::optional<QString> program();
// The argument vector: the program, then "--attach" and a path for every file.
[[nodiscard]] QList<QByteArray> arguments(const QString& program, const QStringList& paths);
// Starts the composer, detached. Throws GenericError when xdg-email is missing or cannot start.
void share(const QStringList& paths);

} // namespace EmailShare

} // namespace Pallesk
