// The standard places of this computer and the cloud-storage folders, under a temporary home.
#include "StandardLocation.h"

#include "Defaults.h"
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
    TemporaryHome() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(folder.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(".config")));
    }
    ~TemporaryHome()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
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
    EXPECT_TRUE(folders.documents.isEmpty());
    EXPECT_EQ(folders.movies, home.folder.filePath("Videos"));

    const auto sidebar = StandardLocation::sidebarLocations(folders);
    EXPECT_EQ(titles(sidebar),
              (QStringList{"Home", "Desktop", "Downloads", "Music", PlatformWords::videos()}));
    EXPECT_EQ(sidebar.at(2).path, home.folder.filePath("Downloads"));
    EXPECT_EQ(titles(StandardLocation::goMenuLocations(folders)),
              (QStringList{"Home", "Desktop", "Downloads"}));

    // Cloud-storage folders follow, titled by their providers.
    folders.cloudStorage = home.folder.makeFolder(QStringLiteral("Cloud"));
    for (const char* name : {"ExampleDrive-Team", "ExampleDrive-Home", "ExampleDrive", "-Drive",
                             "Examplebox-Team", ".hidden", "AcmeCloudBox-Personal-Files"})
        home.folder.makeFolder(QStringLiteral("Cloud/") + QString::fromLatin1(name));
    const auto cloud = StandardLocation::cloudStorageLocations(folders);
    EXPECT_EQ(titles(cloud),
              (QStringList{"Drive", "Acme Cloud Box", "Examplebox", "Example Drive (ExampleDrive)",
                           "Example Drive (Home)", "Example Drive (Team)"}));
    EXPECT_EQ(cloud.at(0).path, home.folder.filePath("Cloud/-Drive"));
    EXPECT_EQ(cloud.at(0).icon, SidebarIcon::symbol("cloud"));
    EXPECT_EQ(StandardLocation::sidebarLocations(folders).mid(5), cloud);

    // The display name of a folder: a cloud folder's provider, the computer, else the folder's name.
    const struct {
        QString path;
        QString name;
    } names[] = {
        {home.folder.filePath("Cloud/ExampleDrive-Team"), "Example Drive"},
        {home.folder.filePath("Cloud/ExampleDrive-Team/Sub"), "Sub"},
        {home.folder.filePath("Cloud"), "Cloud"},
        {"/", PlatformWords::thisComputer()},
        {"/srv/data/", "data"},
    };
    for (const auto& c : names)
        EXPECT_EQ(StandardLocation::displayName(c.path, folders), c.name) << c.path.toStdString();
}

TEST(StandardLocationTest, CloudStorageDisplayNames)
{
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {
        {"ExampleDrive-Team", "Example Drive"},
        {"AcmeCloudBox-Personal-Files", "Acme Cloud Box"},
        {"-Drive", "Drive"},
        {"Examplebox-Team", "Examplebox"},
        {"ABCorp", "ABCorp"},
        {"---", "---"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandardLocation::cloudStorageDisplayName(QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.name))
            << c.folder;
}

TEST(StandardLocationTest, TheCloudStorageSettingNamesTheFolder)
{
    TemporaryHome home;
    Defaults::standard().remove(StandardLocation::cloudStorageFolderKey);
    EXPECT_TRUE(StandardLocation::Folders::standard().cloudStorage.isEmpty());
    EXPECT_TRUE(StandardLocation::cloudStorageLocations().isEmpty());
    Defaults::standard().setString(StandardLocation::cloudStorageFolderKey, home.folder.path() + "/Cloud/");
    EXPECT_EQ(StandardLocation::Folders::standard().cloudStorage, home.folder.filePath("Cloud"));
    // A folder that cannot be read gives no locations.
    EXPECT_TRUE(StandardLocation::cloudStorageLocations().isEmpty());
    Defaults::standard().remove(StandardLocation::cloudStorageFolderKey);
}
