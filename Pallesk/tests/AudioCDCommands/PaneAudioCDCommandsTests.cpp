// The pane's audio-CD commands on real panes offscreen: the menu's titles and enabling, which CD Import CD…
// takes, the album's titles in the listing (looked up from the stand-in), and the cover loader.
#include "AudioCDCommands.h"
#include "AudioCDFixture.h"
#include "AudioCDInfoStore.h"
#include "AudioCDVolumes.h"
#include "AudioTrackEncoder.h"
#include "BridgedPane.h"
#include "CommandRouter.h"
#include "CommandsTestSupport.h"
#include "CoverArtLoader.h"
#include "ImportAudioCDViewController.h"
#include "LocalFileSystemProvider.h"
#include "PaneAudioCDCommands.h"
#include "PaneCommands.h"
#include "PaneQuickOpen.h"
#include "PlatformWords.h"
#include "QuickOpenPaletteView.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"
#include "WindowScene.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace Pallesk {

void useAudioCDStandIn();

namespace {

using namespace Testing;
namespace C = AudioCDCommands;

class PaneAudioCDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useAudioCDStandIn();
        AudioCDInfoStore::shared().setServices(
            {[this] { return online; }, QString(), QStringLiteral("https://pallesk.example/")});
        PaneAudioCDCommands::registerCommandSet();
        // The disc the stand-in knows: "Store Album" with "Intro" and "Outro".
        cdRoot = folder.filePath(QStringLiteral("Audio CD"));
        ASSERT_TRUE(
            writeAudioCDFolder(cdRoot, tableOfContents({750, 1500}),
                               {QStringLiteral("1 Audio Track.aiff"), QStringLiteral("2 Audio Track.aiff")}));
        folder.makeFolder(QStringLiteral("home"));
    }
    void TearDown() override
    {
        PaneCommandSets::remove(QStringLiteral("audiocd.import"));
        AudioCDInfoStore::shared().setServices({});
    }

    std::unique_ptr<BridgedPane> paneAt(const QString& path, FileSystemProviderPtr provider = {})
    {
        auto pane = std::make_unique<BridgedPane>(provider ? provider : local, path, defaults, viewOptions,
                                                  recentFolders, transfers.queue());
        EXPECT_TRUE(waitUntil([&] { return !pane->controller.isLoading(); }));
        return pane;
    }
    // The import sheet shown, or null.
    static ImportAudioCDViewController* openSheet()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* sheet = qobject_cast<ImportAudioCDViewController*>(window);
            if (sheet && sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }
    static QString menuTitle(BridgedPane& pane)
    {
        CommandItem item;
        item.id = C::importAudioCD;
        pane.bridge->validateCommand(item);
        return item.title.value_or(QString());
    }
    static QStringList shownNames(BridgedPane& pane)
    {
        QStringList names;
        for (const auto& item : pane.controller.items())
            names.append(item.shownName());
        return names;
    }

    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("audio-cd-pane-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    QString cdRoot;
    bool online = true;
};

TEST_F(PaneAudioCDTest, TheCDRootShowsTheAlbumsTitlesAndImportsTheSelectedTracks)
{
    auto pane = paneAt(cdRoot);
    // The CD is known once its read landed; the lookup then reloads the listing with the album's titles.
    ASSERT_TRUE(waitUntil([&] { return pane->bridge->validateAction(C::importAudioCDTrack); }));
    ASSERT_TRUE(waitUntil([&] {
        return shownNames(*pane) ==
               QStringList{QStringLiteral("1 Intro.aiff"), QStringLiteral("2 Outro.aiff")};
    }));
    EXPECT_EQ(QDir(cdRoot).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("1 Audio Track.aiff"), QStringLiteral("2 Audio Track.aiff")}));

    EXPECT_EQ(menuTitle(*pane), QStringLiteral("Import CD\u2026"));
    pane->select(QStringLiteral("1 Audio Track.aiff"));
    EXPECT_EQ(menuTitle(*pane), QStringLiteral("Import Track\u2026"));
    pane->controller.selectRows({0, 1});
    EXPECT_EQ(menuTitle(*pane), QStringLiteral("Import 2 Tracks\u2026"));
    pane->send(C::importAudioCD);
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(openSheet()->trackNumbers(), (QSet<int>{1, 2}));
    EXPECT_EQ(openSheet()->volume().rootPath, cdRoot);
    openSheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return !openSheet(); }));

    // Import Track… takes the number from the command's tag.
    Command track{C::importAudioCDTrack};
    track.tag = 2;
    pane->bridge->performCommand(track);
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(openSheet()->trackNumbers(), (QSet<int>{2}));
    EXPECT_EQ(openSheet()->titleLabel()->text(), QStringLiteral("Import \u201cOutro\u201d"));
    openSheet()->reject();
}

TEST_F(PaneAudioCDTest, ACDInTheOtherPaneImportsWholeAServerPaneHasNone)
{
    auto cdPane = paneAt(cdRoot);
    ASSERT_TRUE(waitUntil([&] { return cdPane->bridge->validateAction(C::importAudioCDTrack); }));
    cdPane->select(QStringLiteral("1 Audio Track.aiff"));
    auto home = paneAt(folder.filePath(QStringLiteral("home")));
    home->controller.findOtherPane = [&] { return &cdPane->controller; };
    ASSERT_TRUE(waitUntil([&] { return home->bridge->validateAction(C::importAudioCD); }));
    EXPECT_FALSE(home->bridge->validateAction(C::importAudioCDTrack));
    EXPECT_EQ(menuTitle(*home), QStringLiteral("Import CD\u2026"));
    home->send(C::importAudioCD);
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(openSheet()->trackNumbers(), std::nullopt);
    EXPECT_EQ(openSheet()->volume().rootPath, cdRoot);
    openSheet()->reject();

    // The same folder seen through a server's provider is no CD of its own.
    auto server = paneAt(cdRoot, makeServerLikeProvider());
    ASSERT_TRUE(server->waitForRows(2));
    // A look for a CD there (on the pool) has ended and landed once the pool settled.
    ASSERT_TRUE(settleJobs());
    EXPECT_FALSE(server->bridge->validateAction(C::importAudioCDTrack));
    EXPECT_EQ(shownNames(*server),
              (QStringList{QStringLiteral("1 Audio Track.aiff"), QStringLiteral("2 Audio Track.aiff")}));
}

TEST_F(PaneAudioCDTest, ACDFolderHasAMenuOfItsOwnItsTracksTheItemMenu)
{
    const auto titles = [](const QList<ContextMenuEntry>& entries) {
        QStringList shown;
        for (const auto& entry : entries) {
            if (entry.kind == ContextMenuEntry::Kind::separator)
                shown << QStringLiteral("-");
            else if (entry.kind == ContextMenuEntry::Kind::command)
                shown << entry.title;
            else if (entry.kind == ContextMenuEntry::Kind::submenu)
                shown << entry.title + u'>';
        }
        return shown;
    };
    auto pane = paneAt(cdRoot);
    ASSERT_TRUE(waitUntil([&] { return pane->bridge->validateAction(C::importAudioCDTrack); }));
    auto& menu = pane->bridge->contextMenu();

    // Beside the rows: the CD's menu in place of the folder menu, its copy entries those of every menu.
    menu.rebuild(nullptr, -1);
    EXPECT_EQ(
        titles(menu.entries()),
        (QStringList{QStringLiteral("Import CD…"), QStringLiteral("-"), QStringLiteral("Get Info"),
                     QStringLiteral("Copy Path"), PlatformWords::showInFileManager(),
                     QStringLiteral("Open in Terminal"), QStringLiteral("-"), QStringLiteral("Eject")}));
    QStringList ids;
    for (auto* action : menu.menu()->actions()) {
        if (!action->isSeparator())
            ids << CommandRouter::commandID(action);
    }
    EXPECT_EQ(ids.first(), C::importAudioCD);
    EXPECT_EQ(ids.last(), PaneCommands::ejectVolume);

    // On a track: the item menu, with the track's import after Open and Open With.
    menu.rebuild(nullptr, 0);
    const auto onTrack = titles(menu.entries());
    ASSERT_GT(onTrack.size(), 3);
    EXPECT_EQ(onTrack.mid(0, 4), (QStringList{QStringLiteral("Open"), QStringLiteral("Open With>"),
                                              QStringLiteral("Import Track…"), QStringLiteral("-")}));
    EXPECT_EQ(onTrack.last(), QStringLiteral("Move to Trash"));

    // The folder that holds the CD is no CD: its folder menu is the ordinary one.
    auto home = paneAt(folder.path());
    home->bridge->contextMenu().rebuild(nullptr, -1);
    EXPECT_EQ(titles(home->bridge->contextMenu().entries()).first(), QStringLiteral("New Folder"));
}

// A CD folder selected in its parent folder of a real window: the CD is read on a worker, and the Commands
// menu and Quick Open, asked at once, offer Import CD… when the read lands.
class PaneAudioCDWindowTest : public PaneAudioCDTest {
protected:
    // A window whose left pane lists a folder with a CD in it, the CD just selected (its read not landed).
    void selectCD()
    {
        scene = std::make_unique<WindowScene>();
        const QString root = scene->path(QStringLiteral("Audio CD"));
        ASSERT_TRUE(
            writeAudioCDFolder(root, tableOfContents({750, 1500}),
                               {QStringLiteral("1 Audio Track.aiff"), QStringLiteral("2 Audio Track.aiff")}));
        PaneViewController& pane = scene->leftPane();
        pane.navigate(scene->folder.path(), NavigationIntent::reload());
        ASSERT_TRUE(scene->waitForNames(pane, {QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                               QStringLiteral("other"), QStringLiteral("sub"),
                                               QStringLiteral("Audio CD")}));
        pane.focusCurrentFileView();
        pane.selectItem(root);
    }
    QAction* importItem(QMenu* menu) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Import CD\u2026"))
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<WindowScene> scene;
};

TEST_F(PaneAudioCDWindowTest, TheOpenCommandsMenuOffersImportCDWhenTheReadLands)
{
    ASSERT_NO_FATAL_FAILURE(selectCD());
    QMenu* commands = scene->menuItem(QStringList{QStringLiteral("Commands")})->menu();
    ASSERT_TRUE(commands);
    commands->popup(QPoint(0, 0));
    QAction* import = importItem(commands);
    ASSERT_TRUE(import);
    EXPECT_TRUE(waitUntil([&] { return import->isEnabled(); }));
    commands->hide();
    import->trigger();
    ASSERT_TRUE(waitUntil([&] { return openSheet() != nullptr; }));
    EXPECT_EQ(openSheet()->volume().rootPath, scene->path(QStringLiteral("Audio CD")));
    openSheet()->reject();
}

TEST_F(PaneAudioCDWindowTest, OpenQuickOpenOffersImportCDWhenTheReadLands)
{
    ASSERT_NO_FATAL_FAILURE(selectCD());
    PaneViewController& pane = scene->leftPane();
    ASSERT_TRUE(
        CommandRouter::shared().perform(Command{PaneCommands::showQuickOpen}, pane.currentFileView()));
    QuickOpenPaletteView* palette = pane.quickOpen().palette();
    ASSERT_TRUE(palette);
    QTest::keyClicks(palette->field(), QStringLiteral("import cd"));
    const auto offered = [&] {
        for (const auto& row : palette->rows()) {
            if (row.type == QuickOpenPaletteView::Row::Type::item &&
                row.item.title == QStringLiteral("Import CD\u2026"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(offered));
    QTest::keyClick(palette->field(), Qt::Key_Escape);
}

// Runs the blocking loader on a worker while the main thread serves the store.
std::optional<QImage> loadCover(const QString& path)
{
    auto loaded = std::async(std::launch::async, [path] { return CoverArtLoader::loadCoverArt(path, 64); });
    EXPECT_TRUE(
        waitUntil([&] { return loaded.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return loaded.get();
}

TEST_F(PaneAudioCDTest, CoverArtOfAFLACFileOfACDAndOfAFileWithout)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    const QString wav = folder.filePath(QStringLiteral("plain.wav"));
    ASSERT_TRUE(writeAudioCDFolder(folder.filePath(QStringLiteral("sources")), tableOfContents({75}),
                                   {QStringLiteral("1.wav")}));
    QFile::copy(folder.filePath(QStringLiteral("sources/1.wav")), wav);
    AudioTrackTags tags;
    tags.title = QStringLiteral("T");
    tags.coverJPEGData = jpeg;
    const QString flac = folder.filePath(QStringLiteral("covered.flac"));
    AudioTrackEncoder::encodeAndTag(wav, flac, AudioFileFormat::flac, tags, [](double) {});

    const auto cover = loadCover(flac);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->size(), QSize(40, 30));
    EXPECT_EQ(loadCover(wav), std::nullopt);

    // A CD track: the looked-up cover; with lookups off none.
    const QString track = cdRoot + QStringLiteral("/1 Audio Track.aiff");
    EXPECT_TRUE(loadCover(track));
    online = false;
    EXPECT_EQ(loadCover(track), std::nullopt);
}

} // namespace
} // namespace Pallesk
