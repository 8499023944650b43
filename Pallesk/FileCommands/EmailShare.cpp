/*
 * Shares files by building an xdg-email command line and handing it to
 * DesktopApplications::launch, which does not wait for the composer to close.
 */
#include "EmailShare.h"

#include "DesktopApplications.h"
#include "Error.h"
#include "LocalPath.h"

#include <QStandardPaths>

namespace Pallesk::EmailShare {

std::optional<QString> program()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QList<QByteArray> arguments(const QString& program, const QStringList& paths)
{
    // The program is a full path from findExecutable, so launch uses it without searching PATH
    // again.
    QList<QByteArray> arguments{program.toLocal8Bit()};
    // Two files give five arguments: the program, then an option and a path for each.
    for (const auto& path : paths)
        arguments << QByteArrayLiteral("--attach") << LocalPath::toBytes(path);
    return arguments;
}

void share(const QStringList& paths)
{
    const auto found = program();
    if (!found)
        throw GenericError(QStringLiteral("No mail application is set up to share these files."));
    DesktopApplications::launch(arguments(*found, paths));
}

} // namespace Pallesk::EmailShare
