/*
 * Gathers cloud folders from three sources into one list. find() reads the entry names of the GVfs
 * folder through gvfsAccount(), then the mount table through syncMount(), and last looks for known
 * client folders under the home folder. The path is the key against duplicates and the first
 * source to report it wins, so the order of the steps also decides which name and icon a folder
 * gets. gvfsAccount() leaves the path for find() to fill in, while syncMount() sets it itself.
 */
#include "CloudStorageFolders.h"

#include "LocalPath.h"
#include "ProviderPath.h"
#include "StandardLocation.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <sys/stat.h>

namespace Pallesk::CloudStorageFolders {

namespace {

const QString cloudSymbol = QStringLiteral("cloud");
const QByteArray gvfsType = QByteArrayLiteral("fuse.gvfsd-fuse");

SidebarIcon serviceIcon(const QStringList& themeNames)
{
    return SidebarIcon::themeIcon(themeNames, cloudSymbol);
}

// A sync tool that mounts a cloud service as a FUSE file system, by the mount's type.
struct SyncTool {
    // Compared as a whole with the type in the mount table. syncMount() cuts five characters for
    // the "fuse." prefix, so a new entry needs that prefix too.
    QByteArray type;
    // The one service it reaches; empty for a tool of many services, named by its mount folder.
    QString service;
    // Theme icon names to try; a tool with none is left with the cloud symbol.
    QStringList icons;
};

const QList<SyncTool>& syncTools()
{
    static const QList<SyncTool> tools{
        {"fuse.rclone", {}, {QStringLiteral("rclone")}},
        {"fuse.onedriver", QStringLiteral("OneDrive"), {QStringLiteral("onedriver")}},
        {"fuse.google-drive-ocamlfuse",
         QStringLiteral("Google Drive"),
         {QStringLiteral("google-drive-ocamlfuse")}},
        {"fuse.dbxfs", QStringLiteral("Dropbox"), {QStringLiteral("dropbox")}},
        {"fuse.gcsfuse", {}, {}},
        {"fuse.s3fs", {}, {}},
        {"fuse.goofys", {}, {}},
        {"fuse.mountpoint-s3", {}, {}},
    };
    return tools;
}

// A sync client's folder in the home folder, by the name the client gives it.
struct SyncClientFolder {
    // Looked for on disk exactly as written, and also shown as the folder's qualifier. The service
    // is the readable name: "pCloudDrive" is shown as "pCloud Drive".
    QString folderName;
    QString service;
    QStringList icons;
};

const QList<SyncClientFolder>& syncClientFolders()
{
    static const QList<SyncClientFolder> folders{
        {QStringLiteral("Dropbox"), QStringLiteral("Dropbox"), {QStringLiteral("dropbox")}},
        {QStringLiteral("Nextcloud"),
         QStringLiteral("Nextcloud"),
         {QStringLiteral("Nextcloud"), QStringLiteral("nextcloud")}},
        {QStringLiteral("ownCloud"),
         QStringLiteral("ownCloud"),
         {QStringLiteral("ownCloud"), QStringLiteral("owncloud")}},
        {QStringLiteral("OneDrive"), QStringLiteral("OneDrive"), {QStringLiteral("onedrive")}},
        {QStringLiteral("pCloudDrive"), QStringLiteral("pCloud Drive"), {QStringLiteral("pcloud")}},
        {QStringLiteral("MEGA"),
         QStringLiteral("MEGA"),
         {QStringLiteral("mega"), QStringLiteral("megasync")}},
        {QStringLiteral("Seafile"), QStringLiteral("Seafile"), {QStringLiteral("seafile")}},
        {QStringLiteral("Yandex.Disk"), QStringLiteral("Yandex Disk"), {QStringLiteral("yandex-disk")}},
    };
    return folders;
}

// Looks at the parents too: "/home/u/.cache/m" is hidden because of ".cache". The empty part
// before the first slash doesn't count.
bool isHidden(const QByteArray& path)
{
    for (const auto& component : path.split('/')) {
        if (component.startsWith('.'))
            return true;
    }
    return false;
}

// stat() follows symbolic links, so a link to a folder counts as one. A missing path, or one that
// can't be reached, gives false.
bool isFolder(const QString& path)
{
    struct stat status {};
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The account of a GVfs mount's fields: "user@host", the user or the host alone; empty without either.
QString accountOf(const QHash<QString, QString>& fields)
{
    const QString user = fields.value(QStringLiteral("user"));
    const QString host = fields.value(QStringLiteral("host"));
    if (user.isEmpty())
        return host;
    // A user that already contains "@" is a full account name; adding the host would give it a
    // second one.
    if (host.isEmpty() || user.contains(u'@'))
        return user;
    return user + u'@' + host;
}

void appendNew(QList<CloudStorageFolder>& found, QSet<QString>& paths, CloudStorageFolder folder)
{
    if (paths.contains(folder.path))
        return;
    // The path is noted before the move below, which may leave folder.path empty.
    paths.insert(folder.path);
    found.append(std::move(folder));
}

} // namespace

std::optional<CloudStorageFolder> gvfsAccount(const QString& folderName)
{
    // The name has the form "scheme:key=value,key=value". Without a colon, or with nothing before
    // it, there is no scheme to judge by.
    const qsizetype colon = folderName.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    const QString scheme = folderName.left(colon);
    QHash<QString, QString> fields;
    // The fields are split before the values are decoded, so an encoded comma stays inside its
    // value. Decoding turns "prefix=%2Fremote.php%2Fdav" into "/remote.php/dav", the form the
    // Nextcloud test below looks for. The first "=" divides a field, and a field without a key is
    // dropped.
    for (const QString& field : folderName.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals > 0)
            fields.insert(field.left(equals), QUrl::fromPercentEncoding(field.mid(equals + 1).toUtf8()));
    }
    CloudStorageFolder account;
    if (scheme == QLatin1String("google-drive")) {
        account.name = QStringLiteral("Google Drive");
        account.icon = serviceIcon({QStringLiteral("goa-account-google")});
    } else if (scheme == QLatin1String("onedrive")) {
        account.name = QStringLiteral("OneDrive");
        account.icon = serviceIcon({QStringLiteral("goa-account-ms365"), QStringLiteral("goa-account-msn")});
    } else if ((scheme == QLatin1String("dav") || scheme == QLatin1String("davs")) &&
               fields.value(QStringLiteral("prefix")).contains(QLatin1String("/remote.php/"))) {
        // The files of a Nextcloud (or ownCloud) account: WebDAV under the server's remote.php.
        account.name = QStringLiteral("Nextcloud");
        account.icon = serviceIcon({QStringLiteral("goa-account-nextcloud"),
                                    QStringLiteral("goa-account-owncloud"), QStringLiteral("Nextcloud")});
    } else {
        // A WebDAV server without that prefix ends here as well, like any other scheme.
        return std::nullopt;
    }
    // Without user and host the whole folder name stands in, so two accounts of one service can
    // still be told apart.
    account.qualifier = accountOf(fields);
    if (account.qualifier.isEmpty())
        account.qualifier = folderName;
    return account;
}

std::optional<CloudStorageFolder> syncMount(const MountTableEntry& entry)
{
    const auto tool = std::find_if(syncTools().cbegin(), syncTools().cend(),
                                   [&](const SyncTool& candidate) { return candidate.type == entry.type; });
    // A tool's mount at the root or below a hidden folder is left out, even if its type is known.
    if (tool == syncTools().cend() || entry.mountPoint == "/" || isHidden(entry.mountPoint))
        return std::nullopt;
    CloudStorageFolder folder;
    folder.path = ProviderPath::normalize(LocalPath::fromBytes(entry.mountPoint));
    const QString folderName = ProviderPath::lastComponent(folder.path);
    folder.icon = serviceIcon(tool->icons);
    // A tool of one service has its name already, so the mount folder's name serves as the
    // qualifier.
    if (!tool->service.isEmpty()) {
        folder.name = tool->service;
        folder.qualifier = folderName;
        return folder;
    }
    folder.name = StandardLocation::cloudStorageDisplayName(folderName);
    // What follows the folder name's dash, else the remote or bucket the mount shows (rclone's "gdrive:").
    folder.qualifier = StandardLocation::cloudStorageQualifier(folderName);
    if (folder.qualifier.isEmpty()) {
        QString source = LocalPath::fromBytes(entry.source);
        if (source.endsWith(u':'))
            source.chop(1);
        // Drops "fuse.", so "fuse.s3fs" becomes "s3fs". A source that is just the tool's own word
        // tells nothing about the mount, and the folder name is used instead; a source "gdrive:"
        // gives "gdrive".
        const QString toolWord = LocalPath::fromBytes(entry.type.mid(5));
        folder.qualifier = source.isEmpty() || source == toolWord ? folderName : source;
    }
    return folder;
}

QList<CloudStorageFolder> find(const QString& home, const QString& gvfsFolder,
                               const QList<MountTableEntry>& table)
{
    QList<CloudStorageFolder> found;
    QSet<QString> paths;
    // Mount points in the table are bytes, so the folder is converted once and compared as bytes.
    const QByteArray gvfsPoint = LocalPath::toBytes(gvfsFolder);
    // Without a GVfs mount at exactly this path the folder isn't listed at all. An empty
    // gvfsFolder ends the test before the table is searched.
    const bool hasGvfs =
        !gvfsFolder.isEmpty() && std::any_of(table.cbegin(), table.cend(), [&](const auto& entry) {
            return entry.type == gvfsType && entry.mountPoint == gvfsPoint;
        });
    if (hasGvfs) {
        const QDir folder(gvfsFolder);
        // Sorting by name keeps the order the same from one call to the next.
        for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            if (auto account = gvfsAccount(name)) {
                // The path must be set before appendNew(): with it empty, a second account would
                // look like a duplicate of the first.
                account->path = ProviderPath::join(gvfsFolder, name);
                appendNew(found, paths, std::move(*account));
            }
        }
    }
    for (const auto& entry : table) {
        if (auto mount = syncMount(entry))
            appendNew(found, paths, std::move(*mount));
    }
    // With an empty home or "/" the names would be looked for outside a user's folder, such as
    // "/Dropbox".
    if (!home.isEmpty() && home != QLatin1String("/")) {
        for (const auto& client : syncClientFolders()) {
            // A client folder that is itself a mount, such as OneDrive under onedriver, is already
            // in paths. Testing that first also spares the stat() call.
            const QString path = ProviderPath::join(home, client.folderName);
            if (!paths.contains(path) && isFolder(path))
                appendNew(found, paths, {path, client.service, client.folderName, serviceIcon(client.icons)});
        }
    }
    return found;
}

} // namespace Pallesk::CloudStorageFolders
