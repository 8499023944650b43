// The standard places of this computer and its cloud folders, under a temporary home.
#include "StandardLocation.h"

#include "MountTable.h"
#include "PlatformWords.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// HOME and XDG_CONFIG_HOME point into a temporary folder for the test's span.
class TemporaryHome {
public:
    // The old values are read in the initializer list, before the body overwrites the variables.
    // The folder is declared above them, so it already exists when the body asks for its path.
    TemporaryHome() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(folder.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(".config")));
    }
    ~TemporaryHome()
    {
        // A destructor's body runs before its members are destroyed, so the variables stop naming
        // the folder while it still exists.
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    // A copy would put the old environment back when it is destroyed, while the first object is
    // still in use.
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    TemporaryFolder folder;

private:
    QByteArray m_home;
    QByteArray m_config;
};

QStringList titles(const QList<StandardLocation>& locations)
{
    QStringList result;
    for (const auto& location : locations)
        result.append(location.title);
    return result;
}

} // namespace

TEST(StandardLocationTest, SidebarPlacesInOrderWithoutMissingOrSwitchedOffFolders)
{
    // This has to come before Folders::standard(), which finds the home folder and the user
    // folders through the environment.
    TemporaryHome home;
    for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Videos", "Elsewhere"})
        home.folder.makeFolder(QString::fromLatin1(name));
    // Documents is switched off (set to the home folder); Pictures does not exist.
    home.folder.write(QStringLiteral(".config/user-dirs.dirs"),
                      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                      "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
                      "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    auto folders = StandardLocation::Folders::standard();
    EXPECT_EQ(folders.home, home.folder.path());
    // "$HOME/" in the file names the home folder itself, which counts as no Documents folder, so
    // the path is empty.
    EXPECT_TRUE(folders.documents.isEmpty());
    EXPECT_EQ(folders.movies, home.folder.filePath("Videos"));

    const auto sidebar = StandardLocation::sidebarPlaces(folders);
    // Documents drops out because its path is empty, Pictures because nothing exists at its path.
    // Elsewhere does exist, but it is not one of the standard places.
    EXPECT_EQ(titles(sidebar),
              (QStringList{"Home", "Desktop", "Downloads", "Music", PlatformWords::videos()}));
    // A place left out leaves no gap: Downloads moves up to index 2, directly after Desktop.
    EXPECT_EQ(sidebar.at(2).path, home.folder.filePath("Downloads"));
    // The Go menu takes fewer places than the sidebar: Music and Videos exist here too, but are
    // not expected.
    EXPECT_EQ(titles(StandardLocation::goMenuLocations(folders)),
              (QStringList{"Home", "Desktop", "Downloads"}));
    // The cloud folders follow the places.
    home.folder.makeFolder(QStringLiteral("Dropbox"));
    const auto withCloud = StandardLocation::sidebarLocations(folders);
    EXPECT_EQ(withCloud.mid(0, sidebar.size()), sidebar);
    // Only the presence of Dropbox is checked, so another cloud folder found by this call would
    // not fail the test.
    EXPECT_TRUE(titles(withCloud.mid(sidebar.size())).contains("Dropbox"));
}

TEST(StandardLocationTest, CloudFoldersOfOnlineAccountsSyncMountsAndSyncClientsTitledByTheirServices)
{
    TemporaryHome home;
    auto folders = StandardLocation::Folders::standard();
    // An ordinary folder plays the GVfs mount. It counts as mounted only because the first entry
    // of the table below names it.
    folders.gvfs = home.folder.makeFolder(QStringLiteral("run/gvfs"));
    for (const char* name :
         {"google-drive:host=gmail.com,user=jdoe", "google-drive:host=example.org,user=ann",
          "dav:host=cloud.example.org,ssl=true,user=jdoe,prefix=%2Fremote.php%2Fwebdav",
          "dav:host=files.example.org,ssl=true", "smb-share:server=nas,share=docs", "mtp:host=Phone"})
        home.folder.makeFolder(QStringLiteral("run/gvfs/") + QString::fromLatin1(name));
    for (const char* name :
         {"Dropbox", "Nextcloud", "OneDrive", "GoogleDrive-Work", "Photos", ".cache/remote", "Server"})
        home.folder.makeFolder(QString::fromLatin1(name));
    home.folder.write(QStringLiteral("MEGA"), "a file, not a sync folder");
    // Builds an entry for a path under the temporary home. Nothing is really mounted: the table is
    // passed to the call as an argument.
    const auto mount = [&](const char* path, const char* type, const char* source) {
        return MountTableEntry{QFile::encodeName(home.folder.filePath(QString::fromLatin1(path))), type,
                               source};
    };
    const QList<MountTableEntry> table{
        {QFile::encodeName(folders.gvfs), "fuse.gvfsd-fuse", "gvfsd-fuse"},
        mount("GoogleDrive-Work", "fuse.rclone", "gdrive:"),
        mount("Photos", "fuse.rclone", "photos:"),
        mount(".cache/remote", "fuse.rclone", "hidden:"),
        mount("OneDrive", "fuse.onedriver", "onedriver"),
        mount("Server", "fuse.sshfs", "me@server:"),
    };

    const auto cloud = StandardLocation::cloudStorageLocations(folders, table);
    // Titles are in alphabetical order, so ann comes before jdoe although her folder is made
    // later. A service found more than once gets a qualifier: the account, the part after the
    // hyphen ("Work"), or else the folder's own name, as in "Nextcloud (Nextcloud)". The hidden
    // .cache/remote and the sshfs mount are left out.
    EXPECT_EQ(titles(cloud),
              (QStringList{"Dropbox", "Google Drive (ann@example.org)", "Google Drive (jdoe@gmail.com)",
                           "Google Drive (Work)", "Nextcloud (jdoe@cloud.example.org)",
                           "Nextcloud (Nextcloud)", "OneDrive", "Photos"}));
    // The checks below index up to 7, which a shorter list would not allow.
    ASSERT_EQ(cloud.size(), 8);
    QStringList paths;
    for (const auto& location : cloud)
        paths.append(location.path);
    EXPECT_EQ(paths.at(2), folders.gvfs + "/google-drive:host=gmail.com,user=jdoe");
    EXPECT_EQ(paths.at(3), home.folder.filePath("GoogleDrive-Work"));
    // OneDrive is found twice, as a folder in the home folder and as a mount in the table, but
    // must be listed once.
    EXPECT_EQ(paths.count(home.folder.filePath("OneDrive")), 1) << "a sync client's folder mounted by a tool";
    // Each service's own icon where the theme has one, else the cloud.
    EXPECT_EQ(cloud.at(0).icon, SidebarIcon::themeIcon({"dropbox"}, "cloud"));
    EXPECT_EQ(cloud.at(1).icon, SidebarIcon::themeIcon({"goa-account-google"}, "cloud"));
    // Photos belongs to no known service, so it shows the plain cloud symbol.
    EXPECT_EQ(cloud.at(7).icon.shown(), SidebarIcon::symbol("cloud"));
    EXPECT_TRUE(cloud.at(7).keyEquivalent.isEmpty());

    // Without GVfs mounted there, its folder is not read; one account of a service is not qualified.
    QList<MountTableEntry> noGvfs = table.mid(1);
    // The copy already lacks the GVfs entry, so index 1 is now Photos. That leaves one Google
    // Drive and one Nextcloud, whose titles therefore lose their parentheses.
    noGvfs.removeAt(1);
    EXPECT_EQ(titles(StandardLocation::cloudStorageLocations(folders, noGvfs)),
              (QStringList{"Dropbox", "Google Drive", "Nextcloud", "OneDrive"}));

    // The display name of a folder: an online account's service, the computer, else the folder's name.
    const struct {
        QString path;
        QString name;
    } names[] = {
        {folders.gvfs + "/google-drive:host=gmail.com,user=jdoe", "Google Drive"},
        {folders.gvfs + "/google-drive:host=gmail.com,user=jdoe/Sub", "Sub"},
        {folders.gvfs + "/smb-share:server=nas,share=docs", "smb-share:server=nas,share=docs"},
        {folders.gvfs, "gvfs"},
        {home.folder.filePath("Dropbox"), "Dropbox"},
        {"/", PlatformWords::thisComputer()},
        {"/srv/data/", "data"},
    };
    for (const auto& c : names)
        EXPECT_EQ(StandardLocation::displayName(c.path, folders), c.name) << c.path.toStdString();
}

TEST(StandardLocationTest, CloudStorageDisplayNamesAndQualifiers)
{
    // The name is the part before the hyphen, with a space where a capital follows a small letter:
    // "AcmeCloudBox" becomes "Acme Cloud Box", while "ABCorp" has no such place. Later hyphens
    // stay in the qualifier, a leading one is skipped, and a name of hyphens alone comes back
    // whole.
    const struct {
        const char* folder;
        const char* name;
        const char* qualifier;
    } cases[] = {
        {"ExampleDrive-Team", "Example Drive", "Team"},
        {"AcmeCloudBox-Personal-Files", "Acme Cloud Box", "Personal-Files"},
        {"-Drive", "Drive", ""},
        {"Examplebox-Team", "Examplebox", "Team"},
        {"ABCorp", "ABCorp", ""},
        {"---", "---", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardLocation::cloudStorageDisplayName(QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.name))
            << c.folder;
        EXPECT_EQ(StandardLocation::cloudStorageQualifier(QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.qualifier))
            << c.folder;
    }
}
