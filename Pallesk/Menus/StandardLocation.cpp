/*
 * Builds the list of standard folders from a fixed table, asking Qt for the paths that vary by
 * system, and keeps those that exist when it is called. Nothing is cached, so a folder created
 * later appears at the next call.
 */
#include "StandardLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Pallesk {

namespace {
QString location(QStandardPaths::StandardLocation kind, const QString& fallbackName)
{
    const auto path = QStandardPaths::writableLocation(kind);
    // Cleaning removes a trailing slash, so that the comparison of paths in goMenuLocations
    // recognises equal folders. If Qt knows no path, the named folder in the home folder is tried.
    return path.isEmpty() ? QDir::homePath() + QLatin1Char('/') + fallbackName : QDir::cleanPath(path);
}
} // namespace

QList<StandardLocation> StandardLocation::goMenuLocations()
{
    const auto home = QDir::homePath();
    // The last two values are option and shift: Downloads goes with Option, the others with Shift.
    const QList<StandardLocation> all = {
        {QStringLiteral("Home"), QStringLiteral("house"), home, QStringLiteral("h"), false, true},
        {QStringLiteral("Desktop"), QStringLiteral("menubar.dock.rectangle"),
         location(QStandardPaths::DesktopLocation, QStringLiteral("Desktop")), QStringLiteral("d"), false, true},
        {QStringLiteral("Documents"), QStringLiteral("doc"),
         location(QStandardPaths::DocumentsLocation, QStringLiteral("Documents")), QStringLiteral("o"), false,
         true},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle"),
         location(QStandardPaths::DownloadLocation, QStringLiteral("Downloads")), QStringLiteral("l"), true,
         false},
        {QStringLiteral("Applications"), QStringLiteral("square.grid.2x2"), QStringLiteral("/Applications"),
         QStringLiteral("a"), false, true},
        {QStringLiteral("iCloud Drive"), QStringLiteral("icloud"),
         home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs"), QStringLiteral("i"), false, true},
    };
    QList<StandardLocation> existing;
    QStringList seen;
    // The earlier entry wins: if Desktop is "/home/user" too, Home stays and Desktop is dropped.
    for (const auto& candidate : all) {
        // Without XDG folders of its own a desktop may point Desktop at the home folder; it is listed once.
        if (seen.contains(candidate.path) || !QFileInfo(candidate.path).isDir())
            continue;
        seen.append(candidate.path);
        existing.append(candidate);
    }
    return existing;
}

} // namespace Pallesk
