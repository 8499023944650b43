#include "SidebarViewController.h"

#include "ConnectToServerViewController.h"
#include "Defaults.h"
#include "Jobs.h"
#include "LocalFileUrl.h"
#include "NotificationCenter.h"
#include "PlatformWords.h"
#include "PresentKindDestinations.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "ServerFilePromiseProvider.h"
#include "SidebarFavoriteStore.h"
#include "SidebarItemDelegate.h"
#include "SidebarOutlineView.h"
#include "SymbolIcons.h"
#include "TemporaryFolder.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;

namespace {

SavedServer savedServer(ServerDestination destination, const QString& name)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.name = name;
    server.destination = std::move(destination);
    return server;
}

MountedVolume volume(const QString& path, const QString& name, bool isLocal, bool ejectable)
{
    MountedVolume volume;
    volume.rootPath = path;
    volume.name = name;
    volume.isLocal = isLocal;
    volume.isInternal = !ejectable;
    volume.isEjectable = ejectable;
    volume.fileSystemType = isLocal ? QStringLiteral("ext4") : QStringLiteral("cifs");
    return volume;
}

QStringList titles(const QList<SidebarSection>& sections)
{
    QStringList found;
    for (const auto& section : sections)
        found.append(section.title);
    return found;
}

QStringList rowTitles(const SidebarSection& section)
{
    QStringList found;
    for (const auto& location : section.locations)
        found.append(location.title);
    return found;
}

// The menu's items as text: titles, "-" for a separator, "(off)" after a disabled item.
QStringList menuText(const QMenu* menu)
{
    QStringList items;
    for (const auto* action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isEnabled() ? "" : " (off)"));
    return items;
}

QAction* menuAction(const QMenu* menu, const QString& title)
{
    for (auto* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

class SidebarTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QList<MountedVolume> volumes{volume("/", PlatformWords::thisComputer(), true, false),
                                 volume("/mnt/share", "share", false, true)};
    std::unique_ptr<QWidget> window;
    SidebarViewController* sidebar = nullptr;

    void SetUp() override
    {
        Defaults::standard().remove(QStringLiteral("SidebarFavorites"));
        SidebarFavoriteStore::shared().load();
        Defaults::standard().remove(SavedServerStore::defaultsKey);
        SavedServerStore::shared().load();
    }

    void TearDown() override
    {
        window.reset();
        // A reload still gathering on the pool reads `volumes`: it ends before the fixture goes.
        Jobs::pool().waitForDone();
        Defaults::standard().remove(QStringLiteral("SidebarFavorites"));
        SidebarFavoriteStore::shared().load();
        Defaults::standard().remove(SavedServerStore::defaultsKey);
        SavedServerStore::shared().load();
    }

    void show()
    {
        window = std::make_unique<QWidget>();
        SidebarViewController::Services services;
        services.listVolumes = [this] { return volumes; };
        sidebar = new SidebarViewController(services, window.get());
        sidebar->resize(240, 700);
        window->resize(240, 700);
        window->show();
        waitForReload();
    }

    // Waits for the reload that is running (the sections come back from a worker).
    void waitForReload()
    {
        bool reloaded = false;
        const auto connection =
            QObject::connect(sidebar, &SidebarViewController::sectionsReloaded, [&] { reloaded = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 30000));
        QObject::disconnect(connection);
    }

    void reload()
    {
        sidebar->reloadSections();
        waitForReload();
    }

    [[nodiscard]] const SidebarSection& section(const QString& title) const
    {
        for (const auto& found : sidebar->sections()) {
            if (found.title == title)
                return found;
        }
        static const SidebarSection none;
        ADD_FAILURE() << "no section " << title.toStdString();
        return none;
    }

    [[nodiscard]] QTreeWidget* outline() const { return sidebar->outlineView(); }
    [[nodiscard]] QPoint centre(QTreeWidgetItem* item) const
    {
        return outline()->visualItemRect(item).center();
    }

    // The menu a right-click on the item gives, through the outline's context-menu event.
    QMenu* rightClick(QTreeWidgetItem* item)
    {
        const QPoint at = centre(item);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, outline()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(outline()->viewport(), &event);
        auto* menu = sidebar->contextMenu();
        menu->hide();
        return menu;
    }

    void click(QTreeWidgetItem* item, QPoint at = {})
    {
        if (at.isNull())
            at = centre(item);
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, at);
    }

    // Drags data over the item and drops it there; whether the drop was taken. The data goes with the drag,
    // as at the end of a real one.
    bool drop(QMimeData* data, QTreeWidgetItem* item,
              Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction, int dy = 0)
    {
        const std::unique_ptr<QMimeData> dragged(data);
        const QPointF at = centre(item) + QPoint(0, dy);
        QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(outline()->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(outline()->viewport(), &move);
        if (!move.isAccepted())
            return false;
        EXPECT_NE(move.dropAction(), Qt::MoveAction) << "an outside drop taken as a move";
        QDropEvent dropped(at, actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(outline()->viewport(), &dropped);
        return dropped.isAccepted();
    }

    static QMimeData* urls(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> list;
        for (const auto& path : paths)
            list.append(LocalFileUrl::fromPath(path));
        data->setUrls(list);
        return data;
    }
};

} // namespace

TEST_F(SidebarTest, NoServerAndNoEngineGiveFavoritesLocationsAndTags)
{
    show();
    EXPECT_EQ(titles(sidebar->sections()), (QStringList{"Favorites", "Locations", "Tags"}));
    // The default favourites are the standard places that exist (the private home has Home at least).
    EXPECT_EQ(section("Favorites").locations.value(0).title, QStringLiteral("Home"));
    EXPECT_EQ(section("Tags").locations.size(), 7);
    EXPECT_EQ(section("Tags").locations.first().icon.fileTag().color, FileTagColor::red);

    // A network volume has the network symbol and a button; "/" the internal drive and none.
    const auto& locations = section("Locations").locations;
    ASSERT_EQ(locations.size(), 2);
    EXPECT_EQ(locations[0].icon.name(), QStringLiteral("internaldrive"));
    EXPECT_FALSE(locations[0].isEjectable);
    EXPECT_EQ(locations[1].icon.name(), QStringLiteral("network"));
    EXPECT_TRUE(locations[1].isEjectable);
    EXPECT_EQ(locations[1].target.path, QStringLiteral("/mnt/share"));

    // Menus: the Favorites header offers Restore only once something changed; other headers, volumes
    // without a button and tag rows give none; an ejectable volume its eject item.
    EXPECT_EQ(menuText(rightClick(sidebar->itemFor("Favorites"))),
              (QStringList{"Restore Default Favorites (off)"}));
    EXPECT_TRUE(rightClick(sidebar->itemFor("Locations"))->isEmpty());
    EXPECT_TRUE(rightClick(sidebar->itemFor("Locations", 0))->isEmpty());
    EXPECT_TRUE(rightClick(sidebar->itemFor("Tags", 0))->isEmpty());
    EXPECT_TRUE(rightClick(sidebar->itemFor("Tags"))->isEmpty());
    EXPECT_EQ(menuText(rightClick(sidebar->itemFor("Locations", 1))),
              (QStringList{"Eject \u201Cshare\u201D"}));

    // Removing every favourite keeps the header, with Restore on; it brings the defaults back.
    SidebarFavoriteStore::shared().setFavorites({});
    waitForReload();
    EXPECT_TRUE(section("Favorites").locations.isEmpty());
    ASSERT_NE(sidebar->itemFor("Favorites"), nullptr);
    auto* menu = rightClick(sidebar->itemFor("Favorites"));
    EXPECT_EQ(menuText(menu), (QStringList{"Restore Default Favorites"}));
    menuAction(menu, "Restore Default Favorites")->trigger();
    waitForReload();
    EXPECT_FALSE(SidebarFavoriteStore::shared().customFavorites());
    EXPECT_FALSE(section("Favorites").locations.isEmpty());
}

TEST_F(SidebarTest, FavoriteRowsFollowTheirFoldersAndServers)
{
    const QString work = folder.makeFolder("Work");
    const QString gone = folder.makeFolder("Gone <b>");
    const auto server =
        savedServer(SMBDestination{"web.example", QStringLiteral("www"), std::nullopt}, "Web");
    SavedServerStore::shared().addIfNew(server);
    SidebarFavoriteStore::shared().setFavorites({SidebarFavorite::folder(QDir::homePath()),
                                                 SidebarFavorite::folder(gone), SidebarFavorite::folder(work),
                                                 SidebarFavorite::serverFolder(server.id, "/"),
                                                 SidebarFavorite::serverFolder(server.id, "/var/www"),
                                                 SidebarFavorite::serverFolder(QUuid::createUuid(), "/srv")});
    show();
    const auto& favorites = section("Favorites");
    EXPECT_EQ(rowTitles(favorites), (QStringList{"Home", "Gone <b>", "Work", "Web", "www"}));
    EXPECT_EQ(favorites.locations[0].icon.name(), QStringLiteral("house"));
    EXPECT_EQ(favorites.locations[2].icon.name(), QStringLiteral("folder"));
    EXPECT_EQ(favorites.locations[4].toolTip, QStringLiteral("/var/www on Web"));
    EXPECT_EQ(favorites.locations[4].icon.kind(), SidebarIcon::Kind::image);
    // The name is plain text; the tooltip reaches Qt escaped.
    EXPECT_EQ(sidebar->itemFor("Favorites", 1)->text(0), QStringLiteral("Gone <b>"));
    QHelpEvent help(QEvent::ToolTip, centre(sidebar->itemFor("Favorites", 1)),
                    outline()->viewport()->mapToGlobal(centre(sidebar->itemFor("Favorites", 1))));
    QApplication::sendEvent(outline()->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains("Gone &lt;b&gt;")) << QToolTip::text().toStdString();

    // A deleted folder loses its row and gets it back in its place; the stored list never changes.
    const auto stored = SidebarFavoriteStore::shared().customFavorites();
    ASSERT_TRUE(QDir(gone).removeRecursively());
    reload();
    EXPECT_EQ(rowTitles(section("Favorites")), (QStringList{"Home", "Work", "Web", "www"}));
    ASSERT_TRUE(QDir().mkpath(gone));
    reload();
    EXPECT_EQ(rowTitles(section("Favorites")), (QStringList{"Home", "Gone <b>", "Work", "Web", "www"}));
    EXPECT_EQ(SidebarFavoriteStore::shared().customFavorites(), stored);

    // A favourite row's menu removes it; a favourite drags out as its own data only.
    auto* menu = rightClick(sidebar->itemFor("Favorites", 2));
    EXPECT_EQ(menuText(menu), (QStringList{"Remove from Sidebar"}));
    std::unique_ptr<QMimeData> dragged(sidebar->dragData(sidebar->itemFor("Favorites", 2)));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->formats(), (QStringList{SidebarViewController::favoriteType}));
    EXPECT_EQ(sidebar->dragData(sidebar->itemFor("Locations", 0)), nullptr);
    menu->actions().first()->trigger();
    waitForReload();
    EXPECT_EQ(rowTitles(section("Favorites")), (QStringList{"Home", "Gone <b>", "Web", "www"}));
}

// A server of a kind with connections of its own (the first present), beside an SMB share.
TEST_F(SidebarTest, ServersShowTheirConnectionAndTheirMenus)
{
    const auto connecting = Testing::connectingDestination(QStringLiteral("box.example"));
    if (!connecting)
        GTEST_SKIP() << "no kind of this build keeps connections";
    const auto box = savedServer(*connecting, "Box");
    const auto smb = savedServer(SMBDestination{"nas", QStringLiteral("docs"), std::nullopt}, "");
    SavedServerStore::shared().addIfNew(box);
    SavedServerStore::shared().addIfNew(smb);
    show();
    QList<SavedServer> opened, disconnected;
    sidebar->onSelectServer = [&](const SavedServer& server) { opened.append(server); };
    sidebar->onDisconnectServer = [&](const SavedServer& server) { disconnected.append(server); };
    EXPECT_EQ(titles(sidebar->sections()), (QStringList{"Favorites", "Servers", "Locations", "Tags"}));
    EXPECT_EQ(rowTitles(section("Servers")), (QStringList{"Box", smb.displayName()}));

    // Not connected: no button, and the menu's three items and separator.
    EXPECT_FALSE(section("Servers").locations[0].isEjectable);
    EXPECT_EQ(menuText(rightClick(sidebar->itemFor("Servers", 0))),
              (QStringList{"Edit…", "Duplicate…", "-", "Remove from Sidebar"}));

    // Connected (the window names only server providers: an SMB share is a local volume).
    sidebar->connectedServerProviderIDs = {box.providerID()};
    reload();
    auto* row = sidebar->itemFor("Servers", 0);
    EXPECT_TRUE(section("Servers").locations[0].isEjectable);
    EXPECT_FALSE(section("Servers").locations[1].isEjectable);
    EXPECT_EQ(menuText(rightClick(row)), (QStringList{"Disconnect from \u201CBox\u201D", "Edit…",
                                                      "Duplicate…", "-", "Remove from Sidebar"}));
    EXPECT_EQ(row->data(0, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Disconnect from Box"));
    const QPoint button = SidebarItemDelegate::ejectButtonRect(outline()->visualItemRect(row)).center();
    QHelpEvent help(QEvent::ToolTip, button, outline()->viewport()->mapToGlobal(button));
    QApplication::sendEvent(outline()->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains("Disconnect from \u201CBox\u201D"))
        << QToolTip::text().toStdString();

    // The button disconnects without opening the row; a click on the row opens the server.
    click(row, button);
    ASSERT_EQ(disconnected.size(), 1);
    EXPECT_EQ(disconnected.first().id, box.id);
    EXPECT_TRUE(opened.isEmpty());
    click(row);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().id, box.id);

    // Edit… opens the sheet filled from the server.
    menuAction(rightClick(row), "Edit…")->trigger();
    ConnectToServerViewController* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = window->findChild<ConnectToServerViewController*>()) != nullptr; }, 30000));
    bool filled = false;
    for (const auto* field : sheet->findChildren<QLineEdit*>())
        filled = filled || field->text().contains(QStringLiteral("box.example"));
    EXPECT_TRUE(filled);
    sheet->close();
}

TEST_F(SidebarTest, AClickOpensArrowKeysOnlyMove)
{
    const QString work = folder.makeFolder("Work");
    SidebarFavoriteStore::shared().setFavorites(
        {SidebarFavorite::folder(work), SidebarFavorite::folder(QDir::homePath())});
    show();
    QStringList opened;
    QList<FileTag> tags;
    sidebar->onSelectLocation = [&](const QString& path) { opened.append(path); };
    sidebar->onSelectTag = [&](const FileTag& tag) { tags.append(tag); };
    click(sidebar->itemFor("Favorites"));
    click(sidebar->itemFor("Favorites", 0));
    click(sidebar->itemFor("Favorites", 0));
    EXPECT_EQ(opened, (QStringList{work, work}));
    QTest::keyClick(outline(), Qt::Key_Down);
    EXPECT_EQ(outline()->currentItem(), sidebar->itemFor("Favorites", 1));
    EXPECT_EQ(opened.size(), 2);
    click(sidebar->itemFor("Locations", 1));
    EXPECT_EQ(opened.last(), QStringLiteral("/mnt/share"));
    click(sidebar->itemFor("Tags", 0));
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags.first().color, FileTagColor::red);

    // The press that activates the application reloads the sidebar, and the reload may land before the
    // release: the click still opens the row it was pressed on, and the rows change after it.
    bool reloaded = false;
    QObject::connect(sidebar, &SidebarViewController::sectionsReloaded, [&] { reloaded = true; });
    // The press comes as the window system's does, so the application knows the button is held.
    const QPoint on = centre(sidebar->itemFor("Favorites", 1));
    Testing::pressLeftButton(outline()->viewport(), on);
    ASSERT_TRUE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(sidebar->isReloading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sidebar->isReloading(); }, 30000));
    Testing::releaseLeftButton(outline()->viewport(), on);
    EXPECT_EQ(opened.last(), QDir::homePath());
    EXPECT_TRUE(reloaded);

    // A press whose release the outline never saw (another window took it) while the application knows
    // the button is up: the reload waits for no release, and the press is forgotten.
    QMouseEvent press(QEvent::MouseButtonPress, on, outline()->viewport()->mapToGlobal(on), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(outline()->viewport(), &press);
    ASSERT_FALSE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    auto* outlineView = qobject_cast<SidebarOutlineView*>(outline());
    ASSERT_NE(outlineView, nullptr);
    ASSERT_TRUE(outlineView->isLeftButtonHeld());
    reloaded = false;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 30000));
    EXPECT_FALSE(outlineView->isLeftButtonHeld());
}

TEST_F(SidebarTest, TheDefaultFavoritesEndWithTheComputersCloudFolders)
{
    const QString dropbox = QDir::homePath() + QStringLiteral("/Dropbox");
    const QString nextcloud = QDir::homePath() + QStringLiteral("/Nextcloud");
    ASSERT_TRUE(QDir().mkpath(dropbox));
    ASSERT_TRUE(QDir().mkpath(nextcloud));
    const auto cleanUp = qScopeGuard([&] {
        QDir(dropbox).removeRecursively();
        QDir(nextcloud).removeRecursively();
    });
    show();
    const QStringList rows = rowTitles(section("Favorites"));
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows.first(), QStringLiteral("Home"));
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList{"Dropbox", "Nextcloud"}));
    // The service's icon, else the cloud symbol drawn as the sidebar's other symbols.
    const auto& dropboxRow = section("Favorites").locations.at(rows.size() - 2);
    EXPECT_EQ(dropboxRow.icon.shown(), SidebarIcon::symbol("cloud"));
    EXPECT_FALSE(sidebar->itemFor("Favorites", int(rows.size()) - 2)->icon(0).isNull());

    QStringList opened;
    sidebar->onSelectLocation = [&](const QString& path) { opened.append(path); };
    click(sidebar->itemFor("Favorites", int(rows.size()) - 2));
    EXPECT_EQ(opened, QStringList{dropbox});

    // The main thread's questions (Quick Open, a drop's row) get the list the sidebar shows without looking
    // at the cloud folders again: a drop onto the last row adds after it.
    EXPECT_TRUE(SidebarFavoriteStore::shared().defaultFavorites().contains(SidebarFavorite::folder(dropbox)));
    const QString work = folder.makeFolder("Work");
    EXPECT_TRUE(drop(urls({work}), sidebar->itemFor("Favorites", int(rows.size()) - 1), Qt::LinkAction, 8));
    const auto stored = SidebarFavoriteStore::shared().favorites();
    ASSERT_GE(stored.size(), 3);
    EXPECT_EQ(stored.mid(stored.size() - 3),
              (QList{SidebarFavorite::folder(dropbox), SidebarFavorite::folder(nextcloud),
                     SidebarFavorite::folder(work)}));
}

TEST_F(SidebarTest, AMountChangeReexpandsACollapsedSection)
{
    show();
    sidebar->itemFor("Locations")->setExpanded(false);
    volumes.append(volume("/media/me/USB", "USB", true, true));
    NotificationCenter::shared().post(Notifications::volumesDidChange);
    waitForReload();
    EXPECT_TRUE(sidebar->itemFor("Locations")->isExpanded());
    EXPECT_EQ(rowTitles(section("Locations")).last(), QStringLiteral("USB"));
    EXPECT_EQ(section("Locations").locations.last().icon.name(), QStringLiteral("externaldrive"));
}

TEST_F(SidebarTest, DropsAddFavoritesAtTheirRow)
{
    const QString a = folder.makeFolder("A"), b = folder.makeFolder("B"), c = folder.makeFolder("C");
    const QString x = folder.makeFolder("X"), y = folder.makeFolder("Y");
    const QString file = folder.write("notes.txt", "n");
    const QString hidden = folder.filePath("Hidden");
    auto& store = SidebarFavoriteStore::shared();
    const auto fav = [](const QString& path) { return SidebarFavorite::folder(path); };
    store.setFavorites({fav(a), fav(b), fav(c), fav(hidden)});
    show();

    // Two folders and a file: the two, in order, before the row dropped on.
    EXPECT_TRUE(drop(urls({x, file, y}), sidebar->itemFor("Favorites", 1)));
    EXPECT_EQ(store.favorites(), (QList{fav(a), fav(x), fav(y), fav(b), fav(c), fav(hidden)}));
    waitForReload();
    // Files alone, and drops on other sections, are refused.
    EXPECT_FALSE(drop(urls({file}), sidebar->itemFor("Favorites", 0)));
    EXPECT_FALSE(drop(urls({a}), sidebar->itemFor("Locations", 0)));
    EXPECT_FALSE(drop(urls({a}), sidebar->itemFor("Tags")));
    // An outside drag that offers only a move is refused (its source would delete the folder).
    EXPECT_FALSE(drop(urls({x}), sidebar->itemFor("Favorites", 0), Qt::MoveAction));

    // A favourite with file URLs: the favourite only. The third row dropped on the first goes first.
    auto* both = urls({y});
    both->setData(SidebarViewController::favoriteType, QJsonDocument(fav(b).toJson()).toJson());
    EXPECT_TRUE(drop(both, sidebar->itemFor("Favorites", 0), Qt::CopyAction | Qt::MoveAction));
    EXPECT_EQ(store.favorites(), (QList{fav(b), fav(a), fav(x), fav(y), fav(c), fav(hidden)}));
    waitForReload();

    // Onto the header, or the lower half of the last row: after every stored entry, the hidden one too.
    const QString z = folder.makeFolder("Z");
    EXPECT_TRUE(drop(urls({z}), sidebar->itemFor("Favorites")));
    EXPECT_EQ(store.favorites().last(), fav(z));
    waitForReload();
    auto* last = sidebar->itemFor("Favorites", int(section("Favorites").locations.size()) - 1);
    EXPECT_TRUE(drop(urls({a}), last, Qt::LinkAction, 8));
    EXPECT_EQ(store.favorites().last(), fav(a));
    EXPECT_EQ(store.favorites().size(), 7);
}

// Folders of a server provider: a kind with connections of its own (the first present).
TEST_F(SidebarTest, ServerFoldersBecomeFavoritesOfTheirSavedServer)
{
    const auto connecting = Testing::connectingDestination(QStringLiteral("files.example"));
    if (!connecting)
        GTEST_SKIP() << "no kind of this build keeps connections";
    const auto files = savedServer(*connecting, "Files");
    SavedServerStore::shared().addIfNew(files);
    show();
    auto serverFolders = [](const QString& providerID, const QString& path) {
        auto* data = new QMimeData;
        const QJsonArray folders{QJsonObject{{"providerID", providerID}, {"path", path}}};
        data->setData(ServerFilePromiseProvider::folderType, QJsonDocument(folders).toJson());
        return data;
    };
    EXPECT_FALSE(drop(serverFolders("sftp://nobody@elsewhere", "/srv"), sidebar->itemFor("Favorites")));
    EXPECT_TRUE(drop(serverFolders(files.providerID(), "/var/www"), sidebar->itemFor("Favorites")));
    EXPECT_EQ(SidebarFavoriteStore::shared().favorites().last(),
              SidebarFavorite::serverFolder(files.id, "/var/www"));
    waitForReload();
    EXPECT_EQ(rowTitles(section("Favorites")).last(), QStringLiteral("www"));
}

TEST_F(SidebarTest, ARunningEngineShowsTheDockerSectionAtTheNextActivation)
{
    show();
    SidebarViewController::setDockerEngineLocator([] { return true; });
    const auto forget = qScopeGuard([] { SidebarViewController::setDockerEngineLocator({}); });
    ASSERT_FALSE(sidebar->isDockerRunning());
    // The probe runs again when the application becomes active.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles(sidebar->sections()).contains("Docker"); }, 30000));
    EXPECT_TRUE(sidebar->isDockerRunning());
    EXPECT_EQ(titles(sidebar->sections()), (QStringList{"Favorites", "Locations", "Docker", "Tags"}));
    EXPECT_EQ(rowTitles(section("Docker")), (QStringList{"Images", "Containers", "Volumes", "Build Cache"}));
    QStringList opened;
    sidebar->onSelectDocker = [&](const QString& path) { opened.append(path); };
    click(sidebar->itemFor("Docker", 3));
    EXPECT_EQ(opened, QStringList{"/Build Cache"});
    EXPECT_TRUE(rightClick(sidebar->itemFor("Docker", 0))->isEmpty());
    EXPECT_TRUE(rightClick(sidebar->itemFor("Docker"))->isEmpty());
}

// Every symbol the sidebar names has an image.
TEST(SidebarSymbolsTest, EverySymbolOfTheSidebarExists)
{
    for (const char* name : {"house", "doc", "arrow.down.circle", "photo", "music.note", "film", "folder",
                             "network", "externaldrive", "internaldrive", "eject.fill", "square.stack.3d.up",
                             "shippingbox", "cylinder", "hammer"})
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;
    for (const auto& row : SidebarSections::makeDockerSection().locations)
        EXPECT_TRUE(SymbolIcons::hasSymbol(row.icon.name())) << row.icon.name().toStdString();
}
