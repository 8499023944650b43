#include "StandardLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Pallesk {

namespace {
QString location(QStandardPaths::StandardLocation kind, const QString& fallbackName)
{
    const auto path = QStandardPaths::writableLocation(kind);
    return path.isEmpty() ? QDir::homePath() + QLatin1Char('/') + fallbackName : QDir::cleanPath(path);
}
} // namespace

StandardLocation::Folders StandardLocation::Folders::standard()
{
    return {QDir::homePath(), location(QStandardPaths::DesktopLocation, QStringLiteral("Desktop")),
            location(QStandardPaths::DocumentsLocation, QStringLiteral("Documents")),
            location(QStandardPaths::DownloadLocation, QStringLiteral("Downloads"))};
}

QList<StandardLocation> StandardLocation::goMenuLocations(const Folders& folders)
{
    const QList<StandardLocation> all = {
        {QStringLiteral("Home"), QStringLiteral("house"), folders.home, QStringLiteral("h"), false, true},
        {QStringLiteral("Desktop"), QStringLiteral("menubar.dock.rectangle"), folders.desktop,
         QStringLiteral("d"), false, true},
        {QStringLiteral("Documents"), QStringLiteral("doc"), folders.documents, QStringLiteral("o"), false,
         true},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle"), folders.downloads,
         QStringLiteral("l"), true, false},
        {QStringLiteral("Applications"), QStringLiteral("square.grid.2x2"), QStringLiteral("/Applications"),
         QStringLiteral("a"), false, true},
        {QStringLiteral("iCloud Drive"), QStringLiteral("icloud"),
         folders.home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs"), QStringLiteral("i"),
         false, true},
    };
    QList<StandardLocation> existing;
    QStringList seen;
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
