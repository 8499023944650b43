// The import sheet offscreen: its header for one, all and some tracks, its notes, the choices it keeps, and
// a lookup that lands after it opened (the stand-in of the lookup service knows the disc).
#include "AudioCDFixture.h"
#include "AudioCDInfoStore.h"
#include "Defaults.h"
#include "HttpSession.h"
#include "ImportAudioCDViewController.h"
#include "MusicBrainzClient.h"
#include "QtPrinters.h"
#include "QueuedCalls.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace Pallesk {

// The lookup service's stand-in, for every test of this executable.
Testing::TestServerEnvironment* const audioCDStandIn =
    Testing::addTestServerEnvironment(QStringLiteral(PALLESK_AUDIOCD_STANDINS "/musicbrainz-standin.sh"));

// Writes to the standard defaults, which the whole process shares, and builds the addresses from
// the port the running server reports. Tests must call it before their first lookup.
void useAudioCDStandIn()
{
    const Testing::TestServer& server = audioCDStandIn->server();
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    Defaults::standard().setString(HttpSession::trustedCertificateKey,
                                   server.filePath(QStringLiteral("tls/ca.pem")));
    Defaults::standard().setString(MusicBrainzClient::webServiceKey, origin + QStringLiteral("/ws/2/"));
    Defaults::standard().setString(MusicBrainzClient::coverArtKey, origin + QStringLiteral("/release/"));
}

namespace {

using Testing::runQueuedCalls;
using Testing::TemporaryFolder;

// Twelve tracks, 45:03 together; track n is titled "Song n" by the release.
AudioCDVolume twelveTracks()
{
    // At 75 blocks a second, eleven tracks last 225 seconds (3:45) and the last one 228 (3:48): 11
    // × 225 + 228 = 2703 seconds, or 45:03. The odd last track makes sums differ by which tracks
    // are picked.
    QList<qint64> blocks(11, 225 * 75);
    blocks.append(228 * 75);
    // These paths need not exist, since no test in this file runs an import.
    AudioCDVolume volume{
        QStringLiteral("/cd"), QStringLiteral("Audio CD"), Testing::tableOfContents(blocks), {}};
    for (int number = 1; number <= 12; ++number)
        volume.tracks.append(
            {number, QStringLiteral("Track %1").arg(number), QStringLiteral("/cd/%1.aiff").arg(number), 100});
    return volume;
}

// Its tracks carry no lengths, so the times in the header have to come from the CD's table of
// contents.
AudioCDInfo releaseOfTwelve()
{
    AudioCDRelease release;
    release.title = QStringLiteral("Album");
    release.artist = QStringLiteral("Artist");
    for (int number = 1; number <= 12; ++number)
        release.tracks.append({number, QStringLiteral("Song %1").arg(number), release.artist, std::nullopt});
    return {release, std::nullopt};
}

TEST(ImportAudioCDSheetTest, HeaderTexts)
{
    struct Case {
        bool hasRelease;
        std::optional<QSet<int>> numbers;
        const char16_t* title;
        const char16_t* subtitle;
    };
    // Tracks 1, 2 and 12 give 225 + 225 + 228 = 678 seconds, 11:18; tracks 4 to 6 give 675, 11:15.
    // Without a release the artist is left out. Number 99 is not on the CD, so the header counts
    // the tracks found, zero, and not the one number asked for.
    const Case cases[] = {
        {true, std::nullopt, u"Import \u201cAlbum\u201d", u"Artist \u2014 12 tracks, 45:03"},
        {true, QSet<int>{3}, u"Import \u201cSong 3\u201d", u"Artist \u2014 1 track, 3:45"},
        {true, QSet<int>{1, 2, 12}, u"Import 3 Tracks from \u201cAlbum\u201d",
         u"Artist \u2014 3 tracks, 11:18"},
        {false, std::nullopt, u"Import \u201cAudio CD\u201d", u"12 tracks, 45:03"},
        {false, QSet<int>{3}, u"Import \u201cTrack 3\u201d", u"1 track, 3:45"},
        {false, QSet<int>{4, 5, 6}, u"Import 3 Tracks from \u201cAudio CD\u201d", u"3 tracks, 11:15"},
        {false, QSet<int>{99}, u"Import 0 Tracks from \u201cAudio CD\u201d", u"0 tracks, 0:00"},
    };
    for (const Case& c : cases) {
        const AudioCDImport import{twelveTracks(),
                                   c.hasRelease ? releaseOfTwelve() : AudioCDInfo{},
                                   AudioFileFormat::aac,
                                   QStringLiteral("/m"),
                                   true,
                                   c.numbers};
        // Both texts are static functions of the plan, so no sheet is opened here.
        EXPECT_EQ(ImportAudioCDViewController::titleText(import), QString::fromUtf16(c.title));
        EXPECT_EQ(ImportAudioCDViewController::subtitleText(import), QString::fromUtf16(c.subtitle));
    }
}

// Sheets opened in one test share the store and the defaults, which is how a second sheet can see
// what the first one left.
class ImportAudioCDSheetStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useAudioCDStandIn();
        // The answer to "online" is read through the fixture each time it is asked, so a test can
        // go offline by setting the member before it opens a sheet.
        store.setServices(
            {[this] { return online; }, QStringLiteral("1.0"), QStringLiteral("https://pallesk.example/")});
    }

    // The sheet gets plain pointers to the store and the defaults. Being a local of the test body,
    // it is gone before the fixture's members are.
    std::unique_ptr<ImportAudioCDViewController> sheet(const AudioCDVolume& volume,
                                                       std::optional<QSet<int>> numbers = std::nullopt)
    {
        auto made = std::make_unique<ImportAudioCDViewController>(volume, std::move(numbers), nullptr, &store,
                                                                  &defaults);
        // Set before the sheet is shown. It notes the plan instead of running it, so pressing
        // Import copies no audio.
        made->start = [this](const AudioCDImport& import) { started.append(import); };
        made->show();
        return made;
    }

    // The disc the stand-in answers with "Store Album" by AC/DC and a cover.
    static AudioCDVolume knownDisc()
    {
        // 750 and 1500 blocks are 10 and 20 seconds, the times the header shows later. The file
        // names carry no real titles, so a title seen in the sheet must come from the lookup.
        return {QStringLiteral("/cd"),
                QStringLiteral("Audio CD"),
                Testing::tableOfContents({750, 1500}),
                {{1, QStringLiteral("Audio Track"), QStringLiteral("/cd/1 Audio Track.aiff"), 10},
                 {2, QStringLiteral("Audio Track"), QStringLiteral("/cd/2 Audio Track.aiff"), 20}}};
    }

    // Has to stay above defaults, whose initializer uses its path; members are made in the order
    // they are declared.
    TemporaryFolder settings;
    Defaults defaults{QStringLiteral("import-sheet-test"), settings.path()};
    AudioCDInfoStore store;
    bool online = true;
    QList<AudioCDImport> started;
};

TEST_F(ImportAudioCDSheetStoreTest, ALateLookupBringsTheCoverAndTheNames)
{
    auto shown = sheet(knownDisc(), QSet<int>{2});
    // The lookup has begun by the time the sheet is shown, but its answer needs the event loop,
    // which has not run since. The checks up to the wait see the state before the answer.
    EXPECT_TRUE(shown->isLookingUp());
    EXPECT_TRUE(shown->lookupIndicator()->isVisible());
    EXPECT_FALSE(shown->coverView()->property("showsCover").toBool());
    // The cover is not promised until there is one; the text changes below once it has arrived.
    EXPECT_EQ(shown->formatNoteLabel()->text(),
              QStringLiteral("Each file gets the album, artist, track number."));
    EXPECT_TRUE(shown->sourceNoteLabel()->text().contains(QStringLiteral("MusicBrainz")));
    // Waiting runs the event loop, which is what lets the reply in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isLookingUp(); }, 20000));
    EXPECT_FALSE(shown->lookupIndicator()->isVisible());
    EXPECT_TRUE(shown->coverView()->property("showsCover").toBool());
    // Track 2 was asked for, so its new title is shown and not the album's.
    EXPECT_EQ(shown->titleLabel()->text(), QStringLiteral("Import \u201cOutro\u201d"));
    EXPECT_EQ(shown->subtitleLabel()->text(), QStringLiteral("AC/DC \u2014 1 track, 0:20"));
    EXPECT_EQ(shown->formatNoteLabel()->text(),
              QStringLiteral("Each file gets the album, artist, track number and cover."));

    // Opened again, it shows what the store holds at once and looks nothing up.
    auto again = sheet(knownDisc());
    // Checked without running the event loop, so the names can only have come from the store.
    EXPECT_FALSE(again->isLookingUp());
    EXPECT_EQ(again->titleLabel()->text(), QStringLiteral("Import \u201cStore Album\u201d"));
}

// The WAV note takes two lines: the sheet makes room for both, above the destination's row.
TEST_F(ImportAudioCDSheetStoreTest, TheFormatNoteIsShownWhole)
{
    // Offline, so no late answer changes the sheet while it is being measured.
    online = false;
    auto shown = sheet(twelveTracks());
    for (int format = 0; format < shown->formatPopUp()->count(); ++format) {
        shown->formatPopUp()->setCurrentIndex(format);
        // The wait that follows ignores its result: if the layout never settles, the checks below
        // fail and print the note's text.
        const QLabel* note = shown->formatNoteLabel();
        // The layout follows in the event loop's own time.
        (void)QTest::qWaitFor([&] { return note->height() >= note->heightForWidth(note->width()); }, 30000);
        // The height the wrapped text takes at the label's present width, read after the layout
        // has settled because the width may have changed with it.
        const int needed = note->heightForWidth(note->width());
        EXPECT_GE(note->height(), needed) << note->text().toStdString();
        // The label and the control below are both mapped to the sheet, as their own positions
        // count from their parents.
        const QRect noteArea(note->mapTo(shown.get(), QPoint(0, 0)), note->size());
        const QWidget* below = shown->destinationControl();
        // Uses the height the text needs, not the label's, so a label squeezed too small cannot
        // hide an overlap.
        EXPECT_LE(noteArea.top() + needed, below->mapTo(shown.get(), QPoint(0, 0)).y())
            << note->text().toStdString();
        EXPECT_TRUE(shown->rect().contains(noteArea));
    }
}

TEST_F(ImportAudioCDSheetStoreTest, ClosingWhileTheLookupRunsDropsItsAnswer)
{
    auto shown = sheet(knownDisc());
    ASSERT_TRUE(shown->isLookingUp());
    // Closes the sheet but does not delete it; the pointer still owns it, so its labels can be
    // read afterwards.
    shown->reject();
    const QString title = shown->titleLabel()->text();
    // Waits on the store, not on the sheet: closing does not stop the lookup, and its answer is
    // still kept for the next sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.cachedInfo(knownDisc()).has_value(); }, 30000));
    // What the store passes on to the sheets follows on a later turn at most.
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_EQ(shown->titleLabel()->text(), title);
}

TEST_F(ImportAudioCDSheetStoreTest, ChoicesAreKeptAndImportHandsOverThePlan)
{
    online = false;
    // Three stored values that cannot be used: a format the sheet does not select, a folder that
    // does not exist and a text where a Bool belongs. Each must fall back to its default.
    defaults.setString(ImportAudioCDViewController::formatKey, QStringLiteral("mp3"));
    defaults.setString(ImportAudioCDViewController::destinationKey,
                       settings.filePath(QStringLiteral("gone")));
    defaults.setString(ImportAudioCDViewController::usesFoldersKey, QStringLiteral("not a Bool"));
    auto shown = sheet(twelveTracks(), QSet<int>{1, 2, 3});
    EXPECT_FALSE(shown->isLookingUp());
    EXPECT_FALSE(shown->lookupIndicator()->isVisible());
    EXPECT_TRUE(shown->sourceNoteLabel()->text().contains(QStringLiteral("Settings \u25b8 General")));
    // The fallbacks are AAC, the default folder and artist and album folders switched on.
    EXPECT_EQ(shown->selectedFormat(), AudioFileFormat::aac);
    EXPECT_EQ(shown->destinationControl()->text(), ImportAudioCDViewController::defaultDestination());
    EXPECT_TRUE(shown->foldersCheckbox()->isChecked());
    EXPECT_EQ(shown->titleLabel()->text(), QStringLiteral("Import 3 Tracks from \u201cAudio CD\u201d"));

    // Index 3 is WAV. Choosing it stores the format at once, before Import is pressed.
    shown->formatPopUp()->setCurrentIndex(3);
    EXPECT_EQ(defaults.string(ImportAudioCDViewController::formatKey), QStringLiteral("wav"));
    EXPECT_EQ(shown->formatNoteLabel()->text(),
              QStringLiteral("WAV files keep no album, artist or cover, only what\u2019s in their names."));

    // Without a folder Import does nothing; with one it stores the choices and hands the plan over.
    shown->destinationControl()->setText(QString());
    QTest::mouseClick(shown->importButton(), Qt::LeftButton);
    // With an empty destination nothing is handed over and the sheet stays open, so the user can
    // still enter a folder.
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(shown->isVisible());
    // The slash at the end is dropped: the plan and the stored value both read ".../Music".
    shown->destinationControl()->setText(settings.path() + QStringLiteral("/Music/"));
    shown->foldersCheckbox()->setChecked(false);
    QTest::mouseClick(shown->importButton(), Qt::LeftButton);
    // The lines below read the first entry, so they must not run if there is none.
    ASSERT_EQ(started.size(), 1);
    EXPECT_FALSE(shown->isVisible());
    // The test has not made this folder yet; Import takes it all the same.
    EXPECT_EQ(started[0].destinationFolderPath, settings.filePath(QStringLiteral("Music")));
    EXPECT_EQ(started[0].format, AudioFileFormat::wav);
    EXPECT_FALSE(started[0].usesArtistAndAlbumFolders);
    EXPECT_EQ(started[0].trackNumbers, (QSet<int>{1, 2, 3}));
    EXPECT_EQ(defaults.string(ImportAudioCDViewController::destinationKey),
              settings.filePath(QStringLiteral("Music")));
    EXPECT_EQ(defaults.boolean(ImportAudioCDViewController::usesFoldersKey), false);

    // The stored choices come back, the folder once it exists.
    QDir().mkpath(settings.filePath(QStringLiteral("Music")));
    // The folder was made just before. Had it still been missing, the sheet would have shown the
    // default destination, as it did for "gone" above.
    auto next = sheet(twelveTracks());
    EXPECT_EQ(next->selectedFormat(), AudioFileFormat::wav);
    EXPECT_EQ(next->destinationControl()->text(), settings.filePath(QStringLiteral("Music")));
    EXPECT_FALSE(next->foldersCheckbox()->isChecked());
}

} // namespace
} // namespace Pallesk
