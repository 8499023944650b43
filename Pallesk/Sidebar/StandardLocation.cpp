/*
 * Works out lists of well-known folders, each with its title, icon and path, and the names shown
 * for paths. Folders::standard gathers the user's folders into a plain value that the list
 * functions take, so a caller can pass other folders. Fixed candidates go through existing, which
 * drops missing and repeated paths and keeps the order. Cloud folders come from the home folder,
 * the gvfs folder and a mount table, are sorted by name, and do not pass that filter.
 */
#include "StandardLocation.h"

#include "CloudStorageFolders.h"
#include "LocalPath.h"
#include "PlatformWords.h"
#include "ProviderPath.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace Pallesk {

namespace {

// The XDG user folders switched off: those set to the home folder itself in user-dirs.dirs (the desktop's
// file manager then shows none, and QStandardPaths names its default folder instead).
QStringList switchedOffUserFolders(const QString& home)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty variable counts as unset, and the XDG default folder is used.
    if (config.isEmpty())
        config = home + QStringLiteral("/.config");
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    QStringList off;
    if (!file.open(QIODevice::ReadOnly))
        return off;
    // Capture 1 is the variable and capture 2 the quoted value. A line that starts with "#" cannot
    // match, so commented settings are ignored.
    static const QRegularExpression line(QStringLiteral(R"re(^\s*(XDG_[A-Z]+_DIR)\s*=\s*"([^"]*)"\s*$)re"));
    // At most 64 KiB are read, so an oversized file cannot hold up the caller; settings past that
    // point are not seen.
    for (const auto& text : QString::fromUtf8(file.read(64 * 1024)).split(u'\n')) {
        const auto match = line.match(text);
        if (!match.hasMatch())
            continue;
        QString value = match.captured(2);
        // Five is the length of "$HOME". With home /home/u, "$HOME/" becomes /home/u/, which
        // cleanPath turns into /home/u, so the folder is off; "$HOME/Music" stays on.
        if (value.startsWith(QStringLiteral("$HOME")))
            value = home + value.mid(5);
        if (QDir::cleanPath(value) == home)
            off.append(match.captured(1));
    }
    return off;
}

// An XDG folder; empty when it is switched off.
QString userFolder(QStandardPaths::StandardLocation kind, const char* key, const QString& home,
                   const QStringList& switchedOff)
{
    // key must be the user-dirs.dirs variable that belongs to kind, since the two are looked up
    // separately.
    const auto path = QStandardPaths::writableLocation(kind);
    if (path.isEmpty() || switchedOff.contains(QLatin1String(key)))
        return {};
    const QString cleaned = QDir::cleanPath(path);
    // A path that still comes out as the home folder counts as no folder, so home does not appear
    // under a second title.
    return cleaned == home ? QString() : cleaned;
}

bool exists(const QString& path)
{
    // Folders that are switched off arrive here as empty paths and are turned away before the file
    // system is asked.
    return !path.isEmpty() && QFileInfo::exists(path);
}

QList<StandardLocation> existing(const QList<StandardLocation>& candidates)
{
    QList<StandardLocation> found;
    QStringList seen;
    for (const auto& candidate : candidates) {
        // Paths are compared as text and the first candidate wins, so the order of the candidates
        // decides which title a shared folder gets. A link to a listed folder counts as another
        // folder.
        if (seen.contains(candidate.path) || !exists(candidate.path))
            continue;
        seen.append(candidate.path);
        found.append(candidate);
    }
    return found;
}

StandardLocation home(const StandardLocation::Folders& folders)
{
    // Values go by position here and in the lists below, so a changed member order in
    // StandardLocation has to be followed in each of them.
    return {QStringLiteral("Home"),
            SidebarIcon::symbol(QStringLiteral("house")),
            folders.home,
            QStringLiteral("h"),
            false,
            true};
}

QList<StandardLocation> userLocations(const StandardLocation::Folders& folders)
{
    // These paths may be empty or missing on disk; the callers pass the list through existing.
    return {
        {QStringLiteral("Desktop"), SidebarIcon::symbol(QStringLiteral("menubar.dock.rectangle")),
         folders.desktop, QStringLiteral("d"), false, true},
        {QStringLiteral("Documents"), SidebarIcon::symbol(QStringLiteral("doc")), folders.documents,
         QStringLiteral("o"), false, true},
        {QStringLiteral("Downloads"), SidebarIcon::symbol(QStringLiteral("arrow.down.circle")),
         folders.downloads, QStringLiteral("l"), true, false},
    };
}

QList<StandardLocation> mediaLocations(const StandardLocation::Folders& folders)
{
    return {
        {QStringLiteral("Pictures"),
         SidebarIcon::symbol(QStringLiteral("photo")),
         folders.pictures,
         {},
         false,
         false},
        {QStringLiteral("Music"),
         SidebarIcon::symbol(QStringLiteral("music.note")),
         folders.music,
         {},
         false,
         false},
        {PlatformWords::videos(),
         SidebarIcon::symbol(QStringLiteral("film")),
         folders.movies,
         {},
         false,
         false},
    };
}

// Applications and the cloud drive: no such folders on this system, so they are listed only where they are.
QList<StandardLocation> systemLocations(const StandardLocation::Folders& folders)
{
    return {
        {QStringLiteral("Applications"), SidebarIcon::themeIcon(QStringLiteral("applications-other")),
         QStringLiteral("/Applications"), QStringLiteral("a"), false, true},
        {QStringLiteral("iCloud Drive"), SidebarIcon::symbol(QStringLiteral("icloud")),
         folders.home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs"), QStringLiteral("i"),
         false, true},
    };
}

// The name split at its first "-" into the provider part and the rest; leading dashes are skipped and
// empty pieces dropped.
QStringList splitAtDash(const QString& name)
{
    qsizetype start = 0;
    while (start < name.size() && name[start] == u'-')
        ++start;
    if (start == name.size())
        return {};
    // "--Drive-a-b" has start 2 and dash 7, which gives "Drive" and "a-b": later dashes stay in
    // the rest.
    const qsizetype dash = name.indexOf(u'-', start);
    if (dash < 0)
        return {name.mid(start)};
    QStringList pieces{name.mid(start, dash - start)};
    // "Drive-" gives the one piece "Drive".
    if (const QString rest = name.mid(dash + 1); !rest.isEmpty())
        pieces.append(rest);
    return pieces;
}

} // namespace

StandardLocation::Folders StandardLocation::Folders::standard()
{
    Folders folders;
    // Set first and in clean form, because the lines below compare cleaned paths with it as text.
    folders.home = QDir::cleanPath(QDir::homePath());
    const QStringList off = switchedOffUserFolders(folders.home);
    folders.desktop = userFolder(QStandardPaths::DesktopLocation, "XDG_DESKTOP_DIR", folders.home, off);
    folders.documents = userFolder(QStandardPaths::DocumentsLocation, "XDG_DOCUMENTS_DIR", folders.home, off);
    folders.downloads = userFolder(QStandardPaths::DownloadLocation, "XDG_DOWNLOAD_DIR", folders.home, off);
    folders.pictures = userFolder(QStandardPaths::PicturesLocation, "XDG_PICTURES_DIR", folders.home, off);
    folders.music = userFolder(QStandardPaths::MusicLocation, "XDG_MUSIC_DIR", folders.home, off);
    folders.movies = userFolder(QStandardPaths::MoviesLocation, "XDG_VIDEOS_DIR", folders.home, off);
    folders.gvfs = standardGvfs();
    return folders;
}

QString StandardLocation::Folders::standardGvfs()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without the variable, user 1000 gets /run/user/1000/gvfs.
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    return ProviderPath::join(QDir::cleanPath(runtime), QStringLiteral("gvfs"));
}

QList<StandardLocation> StandardLocation::goMenuLocations(const Folders& folders)
{
    // Home comes first, so it keeps its title if a later candidate has the same path. The media
    // folders are left out here, unlike in sidebarPlaces.
    return existing(QList<StandardLocation>{home(folders)} + userLocations(folders) +
                    systemLocations(folders));
}

QList<StandardLocation> StandardLocation::sidebarLocations(const Folders& folders)
{
    // Only the second half needs the mount table, so a caller that must not read it uses
    // sidebarPlaces alone. The halves are joined without another test for repeats;
    // SidebarFavoriteStore::standardFolders drops those.
    return sidebarPlaces(folders) + cloudStorageLocations(folders);
}

QList<StandardLocation> StandardLocation::sidebarPlaces(const Folders& folders)
{
    return existing(QList<StandardLocation>{home(folders)} + userLocations(folders) +
                    mediaLocations(folders) + systemLocations(folders));
}

QList<StandardLocation> StandardLocation::cloudStorageLocations(const Folders& folders)
{
    return cloudStorageLocations(folders, MountTable::current());
}

QList<StandardLocation> StandardLocation::cloudStorageLocations(const Folders& folders,
                                                                const QList<MountTableEntry>& table)
{
    QList<CloudStorageFolder> found = CloudStorageFolders::find(folders.home, folders.gvfs, table);
    QCollator collator;
    // Digits compare as numbers, so "Drive 2" comes before "Drive 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so folders that tie on both name and qualifier keep the order in which find returned
    // them.
    std::stable_sort(found.begin(), found.end(),
                     [&](const CloudStorageFolder& a, const CloudStorageFolder& b) {
                         if (const int order = collator.compare(a.name, b.name); order != 0)
                             return order < 0;
                         return collator.compare(a.qualifier, b.qualifier) < 0;
                     });
    // Names are counted before any title is built, so that all folders sharing a name get their
    // qualifier, the first one too. Two called "Drive" with qualifiers "a" and "b" become "Drive
    // (a)" and "Drive (b)"; a single one stays "Drive".
    QHash<QString, int> counts;
    for (const auto& folder : std::as_const(found))
        ++counts[folder.name];
    QList<StandardLocation> locations;
    for (const auto& folder : std::as_const(found)) {
        QString title = folder.name;
        if (counts.value(title) > 1)
            title += QStringLiteral(" (") + folder.qualifier + u')';
        locations.append({LocalPath::displayText(title), folder.icon, folder.path, {}, false, false});
    }
    return locations;
}

QString StandardLocation::cloudStorageDisplayName(const QString& folderName)
{
    const QStringList pieces = splitAtDash(folderName);
    // A name made only of dashes, or an empty one, has no pieces and is used whole.
    QString provider = pieces.isEmpty() ? folderName : pieces.first();
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    // A space goes between a small letter and a following capital: "BlueCloud-work" gives "Blue
    // Cloud". Runs of capitals stay together, so "MyTV" becomes "My TV".
    return provider.replace(camel, QStringLiteral("\\1 \\2"));
}

QString StandardLocation::cloudStorageQualifier(const QString& folderName)
{
    // Empty when the name has no second piece, as value(1) then gives a default string.
    return splitAtDash(folderName).value(1);
}

QString StandardLocation::displayName(const QString& path, const Folders& folders)
{
    const auto normalized = ProviderPath::normalize(path);
    if (normalized == QLatin1String("/"))
        return PlatformWords::thisComputer();
    // Only a direct child of the gvfs folder is tried as an account. Deeper folders, and children
    // that gvfsAccount does not recognise, are named by their last component.
    if (!folders.gvfs.isEmpty() && ProviderPath::parent(normalized) == folders.gvfs) {
        if (const auto account = CloudStorageFolders::gvfsAccount(ProviderPath::lastComponent(normalized)))
            return account->name;
    }
    return LocalPath::displayText(ProviderPath::lastComponent(normalized));
}

} // namespace Pallesk
