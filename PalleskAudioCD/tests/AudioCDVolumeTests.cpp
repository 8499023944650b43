/*
 * Checks how a CD is recognised and read in three forms: a folder with a table of contents file, a
 * disc image read through AudioCDDrive, and a GVfs folder whose drive is replaced by such an
 * image. AudioCDVolume builds the volume from a root, and containing() finds it again from a path
 * inside. AudioCDVolumes puts a cache in front of this: cached() answers at once with what is
 * known and didRead tells when a read has finished. The GVfs tests change the process's
 * environment and the drive map, which the fixture puts back afterwards.
 */
#include "AudioCDDrive.h"
#include "AudioCDFixture.h"
#include "AudioCDVolume.h"
#include "AudioCDVolumes.h"
#include "NotificationCenter.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <discid/discid.h>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::TemporaryFolder;

// The disc of the image tests: three audio tracks starting at 150, 375 and 525.
const QList<qint64> threeTracks{225, 150, 300};

// Computes the reference identifier with libdiscid: offsets[0] holds the lead-out and offsets[n]
// the start of track n, the rest stay 0.
QString discIDOf(const AudioCDTableOfContents& table)
{
    DiscId* disc = discid_new();
    int offsets[100] = {};
    offsets[0] = int(table.leadOutBlock);
    for (auto it = table.startBlocksByTrackNumber.cbegin(); it != table.startBlocksByTrackNumber.cend(); ++it)
        offsets[it.key()] = int(it.value());
    discid_put(disc, table.firstTrackNumber, table.lastTrackNumber, offsets);
    // The text belongs to the DiscId, so it is copied into a QString before discid_free.
    const QString id = QString::fromLatin1(discid_get_id(disc));
    discid_free(disc);
    return id;
}

TEST(AudioCDVolumeTest, ReadsAFolderWithItsTracksTitlesAndSizes)
{
    TemporaryFolder folder;
    const QString root = folder.filePath(QStringLiteral("My CD"));
    // Five files, three tracks: the text file has no leading number, and the hidden file doesn't
    // count although a number is in its name. The others try a plain title, a number alone, and
    // surplus spaces and a tab around the title.
    ASSERT_TRUE(Testing::writeAudioCDFolder(root, Testing::tableOfContents({75 * 10, 75 * 20, 75 * 3}),
                                            {QStringLiteral("1 Audio Track.aiff"), QStringLiteral("02.aiff"),
                                             QStringLiteral("3  Last\t.wav"), QStringLiteral("Read Me.txt"),
                                             QStringLiteral(".hidden 4.aiff")}));
    const auto volume = AudioCDVolume::make(root);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->rootPath, root);
    EXPECT_EQ(volume->name, QStringLiteral("My CD"));
    ASSERT_EQ(volume->tracks.size(), 3);
    const QStringList titles{volume->tracks[0].title, volume->tracks[1].title, volume->tracks[2].title};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Audio Track"), QStringLiteral("Track 2"),
                                   QStringLiteral("Last")}));
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(volume->tracks[index].number, index + 1);
        EXPECT_EQ(volume->tracks[index].sizeInBytes, QFileInfo(volume->tracks[index].path).size());
        EXPECT_GT(volume->tracks[index].sizeInBytes, 0);
    }
    // 10 + 20 + 3 seconds from the table of contents; the audio files themselves are only 0.2
    // seconds long each.
    EXPECT_DOUBLE_EQ(volume->durationInSeconds(), 33.0);

    // Any path inside finds it; a folder beside it, or one whose table does not decode, does not.
    EXPECT_EQ(AudioCDVolume::containing(volume->tracks[1].path), volume);
    EXPECT_EQ(AudioCDVolume::containing(root + QStringLiteral("/")), volume);
    EXPECT_EQ(AudioCDVolume::containing(folder.path()), std::nullopt);
    // The unclosed element makes the table undecodable, and make() reports that as no CD instead
    // of letting an exception out.
    folder.write(QStringLiteral("Broken/.TOC.plist"), "<plist>");
    EXPECT_EQ(AudioCDVolume::make(folder.filePath(QStringLiteral("Broken"))), std::nullopt);
    // A readable table without track files is a CD without tracks.
    folder.write(QStringLiteral("Empty/.TOC.plist"),
                 Testing::tableOfContentsPlist(Testing::tableOfContents({75})));
    const auto empty = AudioCDVolume::make(folder.filePath(QStringLiteral("Empty")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->tracks.isEmpty());
    // The table has one track of 75 blocks, a full second, but the sum runs over the tracks found
    // in the folder, and there are none.
    EXPECT_EQ(empty->durationInSeconds(), 0);
}

TEST(AudioCDVolumeTest, TrackNames)
{
    // An empty number means the name is no track; the row's title is then not looked at.
    struct Case {
        const char16_t* name;
        std::optional<int> number;
        const char16_t* title;
    };
    // Only the last extension is cut off ("12 a.b.wav" gives "a.b"), and a number without a title
    // becomes "Track n" with its leading zeros dropped. Only the digits 0 to 9 count, not other
    // characters Unicode regards as numbers, and a number too large for an int is refused instead
    // of wrapping around.
    const Case cases[] = {
        {u"1 Audio Track.aiff", 1, u"Audio Track"},
        {u"02.aiff", 2, u"Track 2"},
        {u"007", 7, u"Track 7"},
        {u"12 a.b.wav", 12, u"a.b"},
        {u"Read Me.txt", std::nullopt, u""},
        {u".3 hidden.aiff", std::nullopt, u""},
        {u"\u0663 Arabic-Indic.aiff", std::nullopt, u""},
        {u"\u00bd half.aiff", std::nullopt, u""},
        {u"99999999999 huge.aiff", std::nullopt, u""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const auto track = AudioCDVolume::makeTrack(name, QStringLiteral("/cd"));
        // Both must agree on whether there is a track, since the lines below dereference both
        // optionals.
        ASSERT_EQ(track.has_value(), c.number.has_value()) << name.toStdString();
        if (!track)
            continue;
        EXPECT_EQ(track->number, *c.number) << name.toStdString();
        EXPECT_EQ(track->title, QString::fromUtf16(c.title)) << name.toStdString();
        EXPECT_EQ(track->path, QStringLiteral("/cd/") + name);
        // The name alone says nothing about size, so it stays 0 here; for a folder read with
        // make(), the sizes are those of the files.
        EXPECT_EQ(track->sizeInBytes, 0);
    }
}

TEST(AudioCDVolumeTest, AnImageReadsAsTheFolderFormOfItsDisc)
{
    TemporaryFolder folder;
    const auto plain =
        AudioCDDrive::readTableOfContents(Testing::writeAudioCDImage(folder.path(), threeTracks));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->startBlocksByTrackNumber, (QMap<int, qint64>{{1, 150}, {2, 375}, {3, 525}}));
    const QString folderForm = folder.filePath(QStringLiteral("folder form"));
    // No track files are needed, as only the tables are compared.
    ASSERT_TRUE(Testing::writeAudioCDFolder(folderForm, Testing::tableOfContents(threeTracks), {}));
    const auto read = AudioCDVolume::make(folderForm);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tableOfContents, *plain);
    EXPECT_EQ(plain->musicBrainzDiscID(), discIDOf(*plain));

    // The Enhanced form: the data track 11,400 blocks after the audio does not change the audio's end.
    const QString enhancedFolder = folder.makeFolder(QStringLiteral("enhanced"));
    const auto enhanced =
        AudioCDDrive::readTableOfContents(Testing::writeAudioCDImage(enhancedFolder, threeTracks, 300));
    ASSERT_TRUE(enhanced);
    EXPECT_EQ(*enhanced, *plain);
    EXPECT_EQ(enhanced->musicBrainzDiscID(), plain->musicBrainzDiscID());

    EXPECT_EQ(AudioCDDrive::readTableOfContents(folder.filePath(QStringLiteral("none.cue"))), std::nullopt);
}

// A private runtime folder with a GVfs cdda folder whose drive is an image.
class FakeGvfsDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before it is overwritten, so that TearDown can restore it.
        m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        m_root = m_runtime.makeFolder(QStringLiteral("gvfs/cdda:host=sr7"));
        // The files get 10, 20 and 30 bytes, so a size tells which track it belongs to. They
        // needn't be real audio, because the table comes from the image.
        for (int number = 1; number <= 3; ++number)
            m_runtime.write(QStringLiteral("gvfs/cdda:host=sr7/Track %1.wav").arg(number),
                            QByteArray(number * 10, 'x'));
        // Maps the drive name in the folder's host part, sr7, to the image's cue file, so reading
        // that drive needs no hardware.
        AudioCDDrive::setDevicePaths(
            {{QStringLiteral("sr7"), Testing::writeAudioCDImage(m_image.path(), threeTracks)}});
    }
    void TearDown() override
    {
        // The device map and the environment hold for the whole process and would otherwise reach
        // the tests that follow.
        AudioCDDrive::setDevicePaths({});
        qputenv("XDG_RUNTIME_DIR", m_previousRuntime);
    }

    TemporaryFolder m_runtime;
    TemporaryFolder m_image;
    QString m_root;
    QByteArray m_previousRuntime;
};

TEST_F(FakeGvfsDrive, ReadsAsACD)
{
    const auto volume = AudioCDVolume::make(m_root);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->tableOfContents, Testing::tableOfContents(threeTracks));
    ASSERT_EQ(volume->tracks.size(), 3);
    EXPECT_EQ(volume->tracks[2].number, 3);
    EXPECT_EQ(volume->tracks[2].title, QStringLiteral("Track 3"));
    EXPECT_EQ(volume->tracks[2].sizeInBytes, 30);
    EXPECT_EQ(AudioCDVolume::containing(volume->tracks[0].path), volume);
    EXPECT_EQ(AudioCDVolume::findMounted(), volume);
    // A host that names a path is no drive.
    m_runtime.makeFolder(QStringLiteral("gvfs/cdda:host=.."));
    EXPECT_EQ(AudioCDVolume::gvfsCDDAHost(m_runtime.filePath(QStringLiteral("gvfs/cdda:host=.."))),
              std::nullopt);
}

TEST_F(FakeGvfsDrive, TheCacheReadsOnAWorkerAndDropsAnUnmountedCD)
{
    AudioCDVolumes volumes;
    QSignalSpy read(&volumes, &AudioCDVolumes::didRead);
    const QString track = m_root + QStringLiteral("/Track 1.wav");
    // The outer optional says whether an answer is known, the inner one whether it is a CD. Here
    // nothing is known yet, and the question itself starts the read that didRead reports.
    EXPECT_EQ(volumes.cached(track), std::nullopt);
    ASSERT_TRUE(read.wait(30000));
    const auto known = volumes.cached(track);
    ASSERT_TRUE(known && *known);
    EXPECT_EQ((*known)->rootPath, m_root);

    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), m_root}});
    // Runs the events already queued before the folder is removed.
    QCoreApplication::processEvents();
    // The drive's folder is gone: nothing is known, and the next read finds no CD.
    QDir(m_root).removeRecursively();
    EXPECT_EQ(volumes.cached(track), std::nullopt);
    ASSERT_TRUE(read.wait(30000));
    const auto after = volumes.cached(track);
    ASSERT_TRUE(after);
    // Now there is an answer, and it is "no CD", unlike the missing answer before the read.
    EXPECT_EQ(*after, std::nullopt);
}

TEST(AudioCDVolumeTest, ATrackIsOnItsCDAtOnceAlsoWhenTheCDsAnswerIsDueForARefresh)
{
    TemporaryFolder folder;
    const QString root = folder.filePath(QStringLiteral("Audio CD"));
    ASSERT_TRUE(
        Testing::writeAudioCDFolder(root, Testing::tableOfContents({750}), {QStringLiteral("1 A.wav")}));
    QStringList reads;
    // Stands in for the real reader: it notes each path it is asked for and always answers with
    // the CD at root.
    AudioCDVolumes volumes([&](const QString& path) {
        reads << path;
        return AudioCDVolume::make(root);
    });
    QSignalSpy read(&volumes, &AudioCDVolumes::didRead);
    EXPECT_EQ(volumes.cached(root), std::nullopt);
    ASSERT_TRUE(read.wait(30000));

    // A right-click on a track builds its menu at once, before any read of the track could land.
    const QString track = root + QStringLiteral("/1 A.wav");
    // The track itself has never been asked for, so both rounds must be answered from what is
    // known about root, first while that is fresh and then when it is due.
    for (const bool due : {false, true}) {
        // An answer grows due by the clock alone: the time itself is what the case needs, so it passes.
        if (due)
            QTest::qWait(AudioCDVolumes::refreshMilliseconds + 100);
        const auto known = volumes.cached(track);
        ASSERT_TRUE(known && *known) << (due ? "due for a refresh" : "fresh");
        EXPECT_EQ((*known)->rootPath, root);
    }
    ASSERT_TRUE(read.wait(30000));
    // Exactly two reads: the fresh round started none, and the due round answered at once and also
    // started a read of the track.
    EXPECT_EQ(reads, (QStringList{root, track})) << "the old answer made the track read itself";
}

} // namespace
} // namespace Pallesk
