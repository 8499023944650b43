/*
 * Runs the inspector over fake film files, DVD and Blu-ray folders and audio CDs, and checks its
 * title, subtitle, sections and buttons. The fixture swaps the inspector's readers for lambdas
 * that count calls and answer from fixture fields, so a test sets a field first and inspects a
 * path afterwards. Disc reads go through stores that belong to the fixture, which lets a test tell
 * a fresh read from a kept answer. Results that arrive later are awaited with waitFor, while a
 * plain expectation straight after inspect() states that the text is there at once.
 */
#include "CommandRouter.h"
#include "DesktopApplications.h"
#include "FlippedStackView.h"
#include "InspectorTestSupport.h"
#include "MakeMKVApplication.h"
#include "Responder.h"

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
#include "AudioCDCommands.h"
#endif

#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

namespace Pallesk::Testing {
namespace {

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
// Records the commands that reach it through the chain.
class RecordingResponder : public Responder {
public:
    bool respondsToCommand(const QString& id) const override
    {
        // Claims just the two import commands.
        return id == AudioCDCommands::importAudioCD || id == AudioCDCommands::importAudioCDTrack;
    }
    void performCommand(const Command& command) override { commands.append({command.id, command.tag}); }
    // Identifier and tag of each command, in order of arrival.
    QList<QPair<QString, int>> commands;
};
#endif

// The lambdas made here capture this and read the fields when they are called, so changing a field
// between two inspections changes the next answer.
class InspectorDiscTest : public InspectorTest {
protected:
    InspectorViewController::Services services() override
    {
        auto services = InspectorViewController::Services::standard();
        services.loadMediaInfo = [this](const QString& path) -> std::optional<MediaInfo> {
            ++mediaLoads;
            // The name alone decides: a path ending in .mkv gets the same made-up facts whatever
            // the file holds, and other paths get none.
            if (!path.endsWith(u".mkv"))
                return std::nullopt;
            MediaInfo info;
            info.durationInSeconds = 60;
            info.videoTracks = {
                {QStringLiteral("HEVC"), QSizeF(1920, 1080), 23.976, std::nullopt, std::nullopt}};
            info.audioTracks = {
                {QStringLiteral("Opus"), 2, 48'000, std::nullopt, QStringLiteral("eng"), std::nullopt}};
            return info;
        };
        services.audioCDVolume = [this](const QString& path) -> std::optional<AudioCDVolume> {
            if (!path.endsWith(u"/AudioCD"))
                return std::nullopt;
            // Positions count CD frames, 75 to the second: the disc ends at 75 * 161, which is 161
            // seconds and shown as 2:41, and track 2 starts at 100 seconds.
            AudioCDVolume volume{
                path, QStringLiteral("Audio CD"), {1, 2, 75 * 161, {{1, 0}, {2, 75 * 100}}}, {}};
            volume.tracks = {{1, QStringLiteral("Track 1"), {}, 0}, {2, QStringLiteral("Track 2"), {}, 0}};
            return volume;
        };
        services.looksUpAudioCDsOnline = [this] { return looksUp; };
        services.audioCDInfo = [this](const AudioCDVolume&, QObject* receiver,
                                      std::function<void(const AudioCDInfo&)> done) {
            ++lookups;
            // The answer goes through Jobs::deliver with its receiver instead of a direct call to
            // done, and done is copied into the lambda because it may run after this function has
            // returned.
            Jobs::deliver(receiver, [done] {
                // Names an album and a band but only the second track.
                done(AudioCDInfo{AudioCDRelease{QStringLiteral("The Album"),
                                                QStringLiteral("The Band"),
                                                std::nullopt,
                                                {{2, QStringLiteral("Second Song")}}},
                                 std::nullopt});
            });
        };
        services.dvdDiscs = &dvdStore;
        services.bluRayDiscs = &bluRayStore;
        const QString applications = folder.filePath(QStringLiteral("xdg"));
        // The folder path is captured by value, since the lambda runs after the local variable is
        // gone. The lookup is pointed at a folder inside the test's own, where
        // installMakeMKVEntry() puts its entry.
        services.makeMKVCommand = [applications] {
            return MakeMKVApplication::command(DesktopApplications({}, {applications}, {}));
        };
        services.openMakeMKV = [applications] {
            MakeMKVApplication::open(DesktopApplications({}, {applications}, {}));
        };
        return services;
    }

    // Writes a desktop entry whose command only creates the file "launched" in the test folder, so
    // a start can be seen without the real program.
    void installMakeMKVEntry()
    {
        folder.write(QStringLiteral("xdg/applications/makemkv.desktop"),
                     QStringLiteral("[Desktop Entry]\nType=Application\nName=MakeMKV\nExec=touch \"%1\"\n")
                         .arg(folder.filePath(QStringLiteral("launched")))
                         .toUtf8());
    }

    // Searches the current sections on each call and gives null while the button is absent, so it
    // can be polled.
    [[nodiscard]] QPushButton* makeMKVButton() const
    {
        for (auto* button : inspector->sectionsStack()->findChildren<QPushButton*>()) {
            if (button->text() == u"Open in MakeMKV")
                return button;
        }
        return nullptr;
    }

    // Atomic, so that a load counted on another thread does not race with the test reading the
    // number.
    std::atomic<int> mediaLoads = 0;
    int lookups = 0;
    bool looksUp = false;
    // What a DVD read finds; empty stands for a folder from which no disc could be read.
    std::optional<DVDDisc> dvdAnswer;
    // Reads wait while held.
    std::shared_ptr<QSemaphore> dvdHold;
    // Declared after the two fields its reader uses, so it is destroyed before them. With a
    // semaphore set, each read takes one permit and blocks until there is one; with none set it
    // answers straight away.
    MovieDiscStore<DVDDisc> dvdStore{[this](const QString&) {
        if (dvdHold)
            dvdHold->acquire();
        return dvdAnswer;
    }};
    // Gives the same Ultra HD film for any path. Its 4000 seconds are 1 hour, 6 minutes and 40
    // seconds, shown as 1:06:40.
    MovieDiscStore<BluRayDisc> bluRayStore{[](const QString&) -> std::optional<BluRayDisc> {
        BluRayDisc disc;
        disc.isUltraHD = true;
        disc.title = QStringLiteral("Film Title");
        disc.mainFeature = BluRayPlaylist{QStringLiteral("00800"), 4000, 1, {}, {}, {QStringLiteral("eng")}};
        return disc;
    }};
};

TEST_F(InspectorDiscTest, MediaSectionsFollowTheFirstSection)
{
    const QString path = folder.write(QStringLiteral("film.mkv"), QByteArray(1000, 'm'));
    inspect({path});
    ASSERT_TRUE(waitFor([&] { return sectionTitles().contains(QStringLiteral("Video")); }));
    EXPECT_EQ(sectionTitles().mid(0, 4),
              (QStringList{QStringLiteral("General"), QStringLiteral("Video"), QStringLiteral("Audio"),
                           QStringLiteral("Permissions")}));
    EXPECT_EQ(rowValue(QStringLiteral("Video"), QStringLiteral("Frame Rate")), QStringLiteral("23.98 fps"));
    // The file's 1000 bytes over 60 seconds make 8000 / 60, about 133 bits per second, which
    // rounds down to 0 kbps.
    EXPECT_EQ(rowValue(QStringLiteral("Video"), QStringLiteral("Overall")), QStringLiteral("0 kbps"));
    EXPECT_FALSE(rowValue(QStringLiteral("Audio"), QStringLiteral("Duration")));
    EXPECT_EQ(rowValue(QStringLiteral("Audio"), QStringLiteral("Language")), QStringLiteral("English"));
    // Files whose facts cannot be read and files of other kinds get none; a text file is not read for them.
    const int loads = mediaLoads;
    inspect({folder.write(QStringLiteral("notes.txt"), "n")});
    ASSERT_TRUE(settle());
    // Compared after settling, because a load still on its way would not have been counted yet.
    EXPECT_EQ(mediaLoads.load(), loads);
    EXPECT_FALSE(sectionTitles().contains(QStringLiteral("Video")));
}

TEST_F(InspectorDiscTest, ADVDFolderIsReadThenShownByItsKindWhenNoDiscIsRead)
{
    const QString dvd = folder.makeFolder(QStringLiteral("MY_FAVOURITE_FILM"));
    // The fixture's reader never opens this file; it is there so that the folder is taken for a
    // DVD.
    folder.write(QStringLiteral("MY_FAVOURITE_FILM/VIDEO_TS/VIDEO_TS.IFO"), "DVDVIDEO-VMG");
    inspect({dvd});
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("Reading the disc…"));
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("MY_FAVOURITE_FILM"));
    // dvdAnswer is still empty, so the subtitle falls back to the bare kind and no sections
    // appear.
    ASSERT_TRUE(waitFor([&] { return inspector->subtitleLabel()->text() == u"DVD"; }));
    EXPECT_TRUE(sectionTitles().isEmpty());

    // A disc that is read is shown, and its title is capitalised; the hand-off waits for MakeMKV.
    dvdAnswer = DVDDisc{
        2, DVDTitle{1, 5400, 20, 1, std::nullopt, {}, {QStringLiteral("eng"), QStringLiteral("fre")}}, {}};
    // The earlier empty result does not stand in the way: selecting the folder again reads it
    // again.
    inspect({dvd});
    ASSERT_TRUE(waitFor([&] { return inspector->titleLabel()->text() == u"My Favourite Film"; }));
    // 5400 seconds are an hour and a half.
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("DVD — 1:30:00 — 20 chapters"));
    EXPECT_EQ(sectionTitles(), (QStringList{QStringLiteral("Movie"), QStringLiteral("Subtitles")}));
    EXPECT_EQ(rowValue(QStringLiteral("Subtitles"), QStringLiteral("Languages")),
              QStringLiteral("English, French"));
    ASSERT_TRUE(settle());
    // No desktop entry was written in this test, so the button must stay away even after
    // everything has settled.
    EXPECT_FALSE(makeMKVButton());

    // Kept by the store: shown at once, without reading.
    inspect({folder.write(QStringLiteral("other.txt"), "o")});
    inspect({dvd});
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("My Favourite Film"));
}

TEST_F(InspectorDiscTest, ADiscReadThatEndsAfterAnotherSelectionChangesNothing)
{
    const QString dvd = folder.makeFolder(QStringLiteral("SLOW"));
    folder.write(QStringLiteral("SLOW/VIDEO_TS/VIDEO_TS.IFO"), "DVDVIDEO-VMG");
    // No permits at the start, so the read blocks until release(); it must be set before the
    // folder is inspected.
    dvdHold = std::make_shared<QSemaphore>(0);
    dvdAnswer = DVDDisc{1, DVDTitle{1, 60, 1, 1, std::nullopt, {}, {}}, {}};
    inspect({dvd});
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("Reading the disc…"));
    inspect({folder.write(QStringLiteral("later.txt"), "later")});
    dvdHold->release();
    // The wait watches the store, because the inspector itself is expected to show no sign of the
    // finished read.
    ASSERT_TRUE(waitFor([&] { return dvdStore.discsByRootPath().contains(dvd); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("later.txt"));
    // The read was kept: the disc shows at once now.
    inspect({dvd});
    // The single permit is spent, so a second read would block and leave the reading message here.
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("DVD — 1:00 — 1 chapter"));
}

TEST_F(InspectorDiscTest, TheDiscCopyHandOffAppearsOnlyWithMakeMKVAndStartsIt)
{
    installMakeMKVEntry();
    const QString bluRay = folder.makeFolder(QStringLiteral("MOVIE"));
    folder.write(QStringLiteral("MOVIE/BDMV/index.bdmv"), "INDX0200");
    inspect({bluRay});
    // The title comes from the disc's own data, not from the folder name MOVIE.
    ASSERT_TRUE(waitFor([&] { return inspector->titleLabel()->text() == u"Film Title"; }));
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("Ultra HD Blu-ray — 1:06:40 — 1 chapter"));
    ASSERT_TRUE(waitFor([&] { return makeMKVButton() != nullptr; }));
    EXPECT_EQ(sectionTitles().last(), QStringLiteral("discCopyHandOff"));
    QTest::mouseClick(makeMKVButton(), Qt::LeftButton);
    // The command runs as a separate process, so its file appears some time after the click.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(folder.filePath(QStringLiteral("launched"))); }));
}

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
TEST_F(InspectorDiscTest, AnAudioCDListsItsTracksAndItsButtonsReachThePane)
{
    RecordingResponder pane;
    CommandRouter::shared().registerResponder(window.get(), &pane);
    const QString cd = folder.makeFolder(QStringLiteral("AudioCD"));
    inspect({cd});
    EXPECT_EQ(inspector->titleLabel()->text(), QStringLiteral("Audio CD"));
    // No wait is needed up to here: the volume's own names are shown as soon as the CD is
    // selected.
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("2 tracks, 2:41"));
    EXPECT_EQ(noteText(), QStringLiteral("Track names from the disc"));
    EXPECT_EQ(lookups, 0);

    QPushButton* importCD = nullptr;
    for (auto* button : inspector->sectionsStack()->findChildren<QPushButton*>()) {
        if (button->text() == u"Import CD…")
            importCD = button;
    }
    ASSERT_TRUE(importCD);
    QTest::mouseClick(importCD, Qt::LeftButton);
    const auto trackButtons = inspector->sectionsStack()->findChildren<QToolButton*>();
    ASSERT_EQ(trackButtons.size(), 2);
    EXPECT_EQ(trackButtons[1]->accessibleName(), QStringLiteral("Import “Track 2”…"));
    QTest::mouseClick(trackButtons[1], Qt::LeftButton);
    // The tag carries the track number, not the button's index: trackButtons[1] sends 2, and the
    // command for the whole CD sends 0.
    EXPECT_EQ(pane.commands, (QList<QPair<QString, int>>{{AudioCDCommands::importAudioCD, 0},
                                                         {AudioCDCommands::importAudioCDTrack, 2}}));

    // Looked up online: the release's names.
    looksUp = true;
    // Another file is selected in between so that the CD counts as a new selection and looksUp is
    // asked again.
    inspect({folder.write(QStringLiteral("x.txt"), "x")});
    inspect({cd});
    ASSERT_TRUE(waitFor([&] { return inspector->titleLabel()->text() == u"The Album"; }));
    // One lookup for the one selection made with looksUp on; the first selection made none.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(inspector->subtitleLabel()->text(), QStringLiteral("The Band — 2 tracks, 2:41"));
    EXPECT_EQ(noteText(), QStringLiteral("Album info from MusicBrainz"));
    CommandRouter::shared().unregisterResponder(window.get());
}
#endif

} // namespace
} // namespace Pallesk::Testing
