/*
 * Pins down the exact wording of the inspector's rows, titles and subtitles. The tests build file
 * details, media info and disc structures by hand, pass them to the text functions and compare the
 * strings that come back; permissions are instead checked against the system's stat command. No
 * inspector window is involved. Since numbers and separators follow the default locale, the
 * fixture sets US English around each test and puts the former locale back afterwards.
 */
#include "DiscSections.h"
#include "InspectorTexts.h"
#include "LanguageNames.h"
#include "LocalFileSystemProvider.h"
#include "MediaInfoSections.h"
#include "TemporaryFolder.h"

#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Pallesk {
namespace {

// The default locale belongs to the whole process, so it is saved and restored. Without the fixed
// locale, strings such as "1,234,567 bytes" would depend on the machine, and the German locale set
// in one of the tests would leak into the next.
class InspectorTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale copies the current default, so this must come before
        // setDefault().
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    QLocale m_locale;
};

QString valueOf(const QList<SectionRow>& rows, const QString& label)
{
    for (const auto& row : rows) {
        if (row.label == label)
            return row.value;
    }
    return QStringLiteral("<none>");
}

TEST_F(InspectorTextsTest, PermissionRowsMatchStat)
{
    Testing::TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("file"), "x");
    LocalFileSystemProvider provider;
    // chmod() sets the bits exactly, whatever the umask was when the file was written. Mode 0
    // works as well, since reading a file's details needs no permission on the file itself.
    for (const mode_t mode : {0755, 0640, 0, 0444, 0713}) {
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), mode), 0);
        const auto rows = InspectorTexts::permissionRows(provider.details(path));
        QProcess stat;
        // The format asks for the mode in letters, the mode in octal, the owner's name and the
        // group's name, separated by single spaces for the split below.
        stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%A %a %U %G"), path});
        ASSERT_TRUE(stat.waitForFinished());
        const auto fields = QString::fromUtf8(stat.readAllStandardOutput()).trimmed().split(u' ');
        // stat prints octal without leading zeros, so mode 0 comes as "0" and is padded to "000".
        const QString octal = fields[1].rightJustified(3, u'0');
        // The first letter stands for the file type and is dropped: "-rwxr-xr-x" with 755 becomes
        // "rwxr-xr-x (755)".
        EXPECT_EQ(valueOf(rows, QStringLiteral("Mode")),
                  fields[0].mid(1) + QStringLiteral(" (") + octal + u')');
        EXPECT_EQ(rows[0].label, QStringLiteral("Owner (") + fields[2] + u')');
        EXPECT_EQ(rows[1].label, QStringLiteral("Group (") + fields[3] + u')');
    }
    // Mode 0 gives no access to anyone.
    FileDetails details;
    // These details carry no owner or group name, so the labels are expected without the name in
    // parentheses.
    details.permissions = FilePermissions{0};
    const auto rows = InspectorTexts::permissionRows(details);
    EXPECT_EQ(rows, (QList<SectionRow>{{QStringLiteral("Owner"), QStringLiteral("No access")},
                                       {QStringLiteral("Group"), QStringLiteral("No access")},
                                       {QStringLiteral("Everyone"), QStringLiteral("No access")},
                                       {QStringLiteral("Mode"), QStringLiteral("--------- (000)")}}));
    // One octal digit per class: 7 is read, write and execute for the owner, 5 is read and execute
    // for the group, and 1 is execute alone for everyone.
    details.permissions = FilePermissions{0751};
    EXPECT_EQ(InspectorTexts::permissionRows(details)[0].value, QStringLiteral("Read, Write, Execute"));
    EXPECT_EQ(InspectorTexts::permissionRows(details)[2].value, QStringLiteral("Execute"));
}

TEST_F(InspectorTextsTest, GeneralRowsAndSubtitle)
{
    FileDetails folder;
    // A folder at the root, without a size and not hidden. It is its own "Where", and the Size and
    // Hidden rows are left out rather than shown empty.
    folder.item = FileItem(QStringLiteral("/"), QStringLiteral("/"), true, false, false, false, {}, {}, {},
                           {}, {}, {}, {}, {});
    folder.itemCount = 1;
    const auto rows = InspectorTexts::generalRows(folder, QStringLiteral("Folder"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Where")), QStringLiteral("/"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Contains")), QStringLiteral("1 item"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Size")), QStringLiteral("<none>"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Hidden")), QStringLiteral("<none>"));
    EXPECT_EQ(InspectorTexts::itemSubtitle(folder, QStringLiteral("Folder")),
              QStringLiteral("Folder — 1 item"));

    FileDetails hidden;
    // 1,234,567 bytes read as 1.2 MB because units are decimal: 1,234,567 / 1,000,000 is 1.23,
    // shown with one decimal.
    hidden.item = FileItem(QStringLiteral("/a/.notes"), QStringLiteral(".notes"), false, false, false, true,
                           1234567, {}, {}, {}, {}, {}, {}, {});
    hidden.symbolicLinkDestination = QStringLiteral("/b/notes");
    const auto fileRows = InspectorTexts::generalRows(hidden, QStringLiteral("Document"));
    EXPECT_EQ(valueOf(fileRows, QStringLiteral("Size")), QStringLiteral("1.2 MB (1,234,567 bytes)"));
    EXPECT_EQ(valueOf(fileRows, QStringLiteral("Where")), QStringLiteral("/a"));
    EXPECT_EQ(valueOf(fileRows, QStringLiteral("Links to")), QStringLiteral("/b/notes"));
    EXPECT_EQ(valueOf(fileRows, QStringLiteral("Hidden")), QStringLiteral("Yes"));
    EXPECT_EQ(InspectorTexts::itemSubtitle(hidden, QStringLiteral("Document")),
              QStringLiteral("Document — 1.2 MB"));
}

TEST_F(InspectorTextsTest, SummaryOfSeveralItems)
{
    const auto folder = [](const char* name) {
        return FileItem(QString::fromLatin1(name), QString::fromLatin1(name), true, false, false, false, {},
                        {}, {}, {}, {}, {}, {}, {});
    };
    // The folders have no size, so the total is the 1,000 bytes of the one file, which is 1 KB in
    // decimal units.
    const QList<FileItem> items{folder("/a"), folder("/b"),
                                FileItem(QStringLiteral("/c"), QStringLiteral("c"), false, false, false,
                                         false, 1000, {}, {}, {}, {}, {}, {}, {})};
    const auto summary = InspectorTexts::summary(items);
    EXPECT_EQ(summary.title, QStringLiteral("3 items"));
    EXPECT_EQ(summary.subtitle, QStringLiteral("1 KB"));
    EXPECT_EQ(summary.section.rows,
              (QList<SectionRow>{
                  {QStringLiteral("Files"), QStringLiteral("1")},
                  {QStringLiteral("Folders"), QStringLiteral("2")},
                  {QStringLiteral("Total size"), QStringLiteral("1 KB (1,000 bytes), excluding folders")}}));
}

TEST_F(InspectorTextsTest, DurationsAndMediaValues)
{
    using namespace MediaInfoSections;
    // The hour appears from 3600 seconds on, and the minutes then take two digits: 3723 is 3600 +
    // 2 × 60 + 3, hence 1:02:03. Below an hour the minutes are not padded, so 245 gives 4:05.
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {245, "4:05"}, {0, "0:00"}};
    for (const auto& row : durations)
        EXPECT_EQ(InspectorTexts::formattedDuration(row.seconds), QString::fromLatin1(row.text))
            << row.seconds;
    EXPECT_EQ(frameRateText(23.976), QStringLiteral("23.98 fps"));
    EXPECT_EQ(frameRateText(25), QStringLiteral("25 fps"));
    EXPECT_EQ(frameRateText(29.97), QStringLiteral("29.97 fps"));
    // The unit follows the unrounded rate: 999,999 is still below a million, so it stays in kbps
    // and rounds up to 1,000 there instead of becoming 1 Mbps.
    EXPECT_EQ(bitRateText(999'999), QStringLiteral("1,000 kbps"));
    EXPECT_EQ(bitRateText(1'000'000), QStringLiteral("1 Mbps"));
    EXPECT_EQ(bitRateText(1'550'000), QStringLiteral("1.6 Mbps"));
    EXPECT_EQ(bitRateText(128'000), QStringLiteral("128 kbps"));
    EXPECT_EQ(sampleRateText(44'100), QStringLiteral("44.1 kHz"));
    EXPECT_EQ(sampleRateText(48'000), QStringLiteral("48 kHz"));
    EXPECT_EQ(channelText(6), QStringLiteral("5.1"));
    EXPECT_EQ(channelText(3), QStringLiteral("3 channels"));
    // The locale's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(frameRateText(23.976), QStringLiteral("23,98 fps"));
}

TEST_F(InspectorTextsTest, MediaSections)
{
    // A stand-alone name lookup keeps the expected rows independent of ICU's language data.
    const auto names = [](const QString& code) {
        return code == u"eng" ? QStringLiteral("English") : code.toUpper();
    };
    MediaInfo film;
    film.durationInSeconds = 100;
    film.videoTracks = {{QStringLiteral("H.264"), QSizeF(1920, 1080), 23.976, 5'000'000, std::nullopt}};
    // The second track has no language, so its row is labelled by position, "Track 2". Its missing
    // sample rate and bit rate are skipped without leaving stray commas, and its title is put in
    // quotes.
    film.audioTracks = {
        {QStringLiteral("AAC"), 2, 48'000, 128'000, QStringLiteral("eng"), std::nullopt},
        {QStringLiteral("AC-3"), 6, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Director")}};
    // A subtitle track without a language is listed as "Unknown", with its title in parentheses to
    // tell it apart.
    film.subtitleTracks = {{std::nullopt, QStringLiteral("Signs")}, {QStringLiteral("eng"), std::nullopt}};
    // The overall rate comes from file size and duration: 125,000,000 bytes × 8 / 100 s is
    // 10,000,000 bits per second, or 10 Mbps.
    const auto sections = MediaInfoSections::sections(film, 125'000'000, names);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].rows,
              (QList<SectionRow>{{QStringLiteral("Codec"), QStringLiteral("H.264")},
                                 {QStringLiteral("Resolution"), QStringLiteral("1920 × 1080")},
                                 {QStringLiteral("Frame Rate"), QStringLiteral("23.98 fps")},
                                 {QStringLiteral("Bit Rate"), QStringLiteral("5 Mbps")},
                                 {QStringLiteral("Duration"), QStringLiteral("1:40")},
                                 {QStringLiteral("Overall"), QStringLiteral("10 Mbps")}}));
    EXPECT_EQ(sections[1].rows,
              (QList<SectionRow>{{QStringLiteral("English"), QStringLiteral("AAC, Stereo, 48 kHz, 128 kbps")},
                                 {QStringLiteral("Track 2"), QStringLiteral("AC-3, 5.1, “Director”")}}));
    EXPECT_EQ(sections[2].rows,
              (QList<SectionRow>{{QStringLiteral("Languages"), QStringLiteral("Unknown (Signs), English")}}));

    MediaInfo music;
    music.durationInSeconds = 245;
    music.audioTracks = {{QStringLiteral("FLAC"), 2, 44'100, std::nullopt, std::nullopt, std::nullopt}};
    // With no video and no subtitles just the audio section remains. No file size is given, and
    // Duration is the last row, so no overall rate follows it.
    const auto musicSections = MediaInfoSections::sections(music, std::nullopt, names);
    ASSERT_EQ(musicSections.size(), 1);
    EXPECT_EQ(musicSections[0].rows.last(), (SectionRow{QStringLiteral("Duration"), QStringLiteral("4:05")}));
    EXPECT_TRUE(MediaInfo::canRead(QStringLiteral("mkv")));
    // The extension is matched without regard to case.
    EXPECT_TRUE(MediaInfo::canRead(QStringLiteral("MP3")));
    EXPECT_TRUE(MediaInfo::canRead(QStringLiteral("mp4")));
    EXPECT_FALSE(MediaInfo::canRead(QStringLiteral("txt")));
    EXPECT_FALSE(MediaInfo::canRead(QString()));
}

TEST_F(InspectorTextsTest, LanguageNamesFromICU)
{
    EXPECT_EQ(languageName(QStringLiteral("eng")), QStringLiteral("English"));
    // French has two three-letter codes in ISO 639-2, "fre" and "fra"; both must lead to the same
    // name.
    EXPECT_EQ(languageName(QStringLiteral("fre")), QStringLiteral("French"));
    EXPECT_EQ(languageName(QStringLiteral("fra")), QStringLiteral("French"));
    // A code without a known name falls back to the code in capitals.
    EXPECT_EQ(languageName(QStringLiteral("qqq")), QStringLiteral("QQQ"));
    // The repeated "eng" is listed once, and languages keep the order of their first appearance.
    // An empty list gives no section at all, as checked below.
    const auto section = DiscSections::subtitleLanguagesSection(
        {QStringLiteral("eng"), QStringLiteral("fre"), QStringLiteral("eng")}, languageName);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->rows,
              (QList<SectionRow>{{QStringLiteral("Languages"), QStringLiteral("English, French")}}));
    EXPECT_FALSE(DiscSections::subtitleLanguagesSection({}, languageName));
}

TEST_F(InspectorTextsTest, DiscTexts)
{
    using namespace DiscSections;
    // Underscores become spaces, and a name in capitals is turned into capitalised words.
    EXPECT_EQ(dvdTitle(QStringLiteral("MY_FAVOURITE_FILM")), QStringLiteral("My Favourite Film"));
    EXPECT_EQ(dvdTitle(QStringLiteral("My_Film")), QStringLiteral("My Film"));
    BluRayPlaylist extra{QStringLiteral("00042"),
                         3599,
                         3,
                         {{QStringLiteral("AVC"), QStringLiteral("1920 × 1080"), {}}},
                         {},
                         {}};
    EXPECT_EQ(extrasRow(extra),
              (SectionRow{QStringLiteral("59:59"), QStringLiteral("Playlist 00042, 1920 × 1080")}));
    // At 3600 seconds the duration gains its hour, and without a video stream the resolution and
    // its comma disappear.
    extra.durationInSeconds = 3600;
    extra.videoStreams.clear();
    EXPECT_EQ(extrasRow(extra), (SectionRow{QStringLiteral("1:00:00"), QStringLiteral("Playlist 00042")}));

    BluRayDisc disc;
    disc.isUltraHD = true;
    // 7384 seconds are 2 × 3600 + 3 × 60 + 4, hence 2:03:04. A single chapter takes the singular.
    disc.mainFeature = BluRayPlaylist{
        QStringLiteral("00800"), 7384, 1, {}, {{QStringLiteral("TrueHD"), QStringLiteral("eng")}}, {}};
    EXPECT_EQ(bluRaySubtitle(disc), QStringLiteral("Ultra HD Blu-ray — 2:03:04 — 1 chapter"));
    const auto names = [](const QString& code) { return code.toUpper(); };
    auto sections = bluRaySections(disc, names);
    ASSERT_EQ(sections.size(), 2);
    // A missing video stream is shown as a dash rather than dropping the row, so the rows after it
    // keep their positions.
    EXPECT_EQ(sections[0].rows[0], (SectionRow{QStringLiteral("Video"), QStringLiteral("—")}));
    EXPECT_EQ(sections[0].rows[3], (SectionRow{QStringLiteral("Playlist"), QStringLiteral("00800.mpls")}));
    // Without a main feature its sections vanish and the extras stand alone.
    disc.mainFeature.reset();
    disc.extras = {extra};
    sections = bluRaySections(disc, names);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].title, QStringLiteral("Extras"));

    DVDDisc dvd;
    dvd.titleCount = 7;
    // Title number 3 of the 7 set above, with one angle. The audio track has no language and is
    // marked as commentary, which shows in its label and at the end of its value.
    dvd.mainFeature =
        DVDTitle{3, 5400, 12, 1, std::nullopt, {{QStringLiteral("AC-3"), 6, std::nullopt, true}}, {}};
    auto dvdRows = dvdSections(dvd, names);
    EXPECT_EQ(dvdRows[0].rows.size(), 4); // no Angles row with one angle
    EXPECT_EQ(dvdRows[0].rows[3], (SectionRow{QStringLiteral("Title"), QStringLiteral("3 of 7")}));
    EXPECT_EQ(dvdRows[1].rows[0],
              (SectionRow{QStringLiteral("Unknown"), QStringLiteral("AC-3 5.1, commentary")}));
    dvd.mainFeature->angleCount = 3;
    // The Angles row takes index 3, where Title stood with one angle.
    EXPECT_EQ(dvdSections(dvd, names)[0].rows[3],
              (SectionRow{QStringLiteral("Angles"), QStringLiteral("3")}));

    AudioCDVolume cd;
    cd.name = QStringLiteral("Audio CD");
    cd.tableOfContents.startBlocksByTrackNumber = {{1, 0}};
    // An audio CD has 75 blocks per second, so from block 0 to a lead-out at 75 × 245 the disc
    // lasts 245 seconds, or 4:05.
    cd.tableOfContents.leadOutBlock = 75 * 245;
    cd.tracks = {{1, QStringLiteral("Track 1"), {}, 0}};
    EXPECT_EQ(audioCDSubtitle(cd, std::nullopt), QStringLiteral("1 track, 4:05"));
    // Release data replaces the volume's own name and adds band and year to the subtitle. Its
    // track titles are found by track number, so "Opening" with number 1 takes the place of "Track
    // 1".
    AudioCDInfo info{AudioCDRelease{QStringLiteral("Album"),
                                    QStringLiteral("Band"),
                                    QStringLiteral("1999"),
                                    {{1, QStringLiteral("Opening")}}},
                     std::nullopt};
    EXPECT_EQ(audioCDTitle(cd, info), QStringLiteral("Album"));
    EXPECT_EQ(audioCDSubtitle(cd, info), QStringLiteral("Band — 1999 — 1 track, 4:05"));
    EXPECT_EQ(trackTitle(cd.tracks[0], info), QStringLiteral("Opening"));
}

} // namespace
} // namespace Pallesk
