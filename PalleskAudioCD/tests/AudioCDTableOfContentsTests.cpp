/*
 * Feeds property lists built in memory to AudioCDTableOfContents::read and compares the resulting
 * tables, durations and disc identifiers with worked values and with libdiscid. plist() turns
 * sessions into XML, audioTracks() supplies regular track rows, and libdiscidID() computes the
 * reference identifier from the table just read. Because that reference uses the table's own
 * values, the tests check the track range, count and lead-out separately. The last tests cover the
 * two ways a read can fail and the words AudioCDError puts to a lookup, conversion or tagging
 * failure.
 */
#include "AudioCDError.h"
#include "AudioCDTableOfContents.h"

#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Pallesk {
namespace {

struct PlistTrack {
    int number;
    qint64 start;
    bool isData;
};
struct PlistSession {
    qint64 leadOut;
    std::vector<PlistTrack> tracks;
};

// The exact text matters: the refusal test cuts and replaces pieces of it by literal match, so a
// space added between a key and its value would leave its input undamaged. First Track is written
// as 1 for every session, even where the session's tracks start at 11, so a reader has to take the
// numbers from the Track Array.
QByteArray plist(const std::vector<PlistSession>& sessions)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>Format 0 Version</key><integer>1</integer><key>Sessions</key><array>";
    for (const auto& session : sessions) {
        text += "<dict><key>First Track</key><integer>1</integer><key>Leadout Block</key><integer>" +
                QByteArray::number(session.leadOut) + "</integer><key>Track Array</key><array>";
        for (const auto& track : session.tracks) {
            // The QByteArray around the chosen literal makes + join text; two plain literals can't
            // be added.
            text += "<dict><key>Data</key>" + QByteArray(track.isData ? "<true/>" : "<false/>") +
                    "<key>Point</key><integer>" + QByteArray::number(track.number) +
                    "</integer><key>Start Block</key><integer>" + QByteArray::number(track.start) +
                    "</integer></dict>";
        }
        text += "</array></dict>";
    }
    return text + "</array></dict></plist>";
}

// libdiscid's identifier for the same values: offsets[0] is the lead-out, offsets[n] track n's start.
QString libdiscidID(const AudioCDTableOfContents& table)
{
    std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    // Track numbers index straight into this array, so they must stay within 1 to 99. Slots of
    // absent tracks stay 0.
    std::vector<int> offsets(100, 0);
    offsets[0] = int(table.leadOutBlock);
    for (auto it = table.startBlocksByTrackNumber.cbegin(); it != table.startBlocksByTrackNumber.cend(); ++it)
        offsets[it.key()] = int(it.value());
    EXPECT_EQ(discid_put(disc.get(), table.firstTrackNumber, table.lastTrackNumber, offsets.data()), 1);
    return QString::fromLatin1(discid_get_id(disc.get()));
}

struct TableCase {
    const char* name;
    std::vector<PlistSession> sessions;
    int first;
    int last;
    qint64 leadOut;
    int trackCount;
};

// Tracks first to last, both included, at even distances: (1, 3, 150, 9000) gives starts at 150,
// 9150 and 18150.
std::vector<PlistTrack> audioTracks(int first, int last, qint64 start, qint64 step)
{
    std::vector<PlistTrack> tracks;
    for (int number = first; number <= last; ++number)
        tracks.push_back({number, start + (number - first) * step, false});
    return tracks;
}

TEST(AudioCDTableOfContentsTest, ReadsDiscsAndComputesLibdiscidsIdentifiers)
{
    const auto ninetyNine = audioTracks(1, 99, 150, 3000);
    // Track 1 is data here, so the audio is expected to run from track 2 to track 9: 8 tracks,
    // although the session lists 9.
    auto mixed = audioTracks(2, 9, 20000, 15000);
    mixed.insert(mixed.begin(), {1, 150, true});
    // Track 12 comes first in the file, so first, last and the starts must come from the track
    // numbers and not from the order of the rows.
    auto shuffled = audioTracks(1, 12, 150, 20000);
    std::reverse(shuffled.begin(), shuffled.end());
    const std::vector<TableCase> cases{
        {"one track", {{200000, audioTracks(1, 1, 150, 0)}}, 1, 1, 200000, 1},
        {"99 tracks", {{150 + 99 * 3000, ninetyNine}}, 1, 99, 150 + 99 * 3000, 99},
        {"12 tracks listed backwards", {{260000, shuffled}}, 1, 12, 260000, 12},
        {"enhanced CD",
         {{180000, audioTracks(1, 10, 150, 17000)}, {300000, {{11, 191400, true}}}},
         1,
         10,
         180000,
         10},
        {"mixed mode", {{150000, mixed}}, 2, 9, 150000, 8},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto table = AudioCDTableOfContents::read(plist(row.sessions));
        EXPECT_EQ(table.firstTrackNumber, row.first);
        EXPECT_EQ(table.lastTrackNumber, row.last);
        EXPECT_EQ(table.startBlocksByTrackNumber.size(), row.trackCount);
        const QString id = table.musicBrainzDiscID();
        // The identifier depends on the first and last number, the lead-out and each start, so one
        // wrong field changes it.
        EXPECT_EQ(id, libdiscidID(table));
        // A SHA-1 digest has 20 bytes, which Base64 writes as 27 characters and one padding sign;
        // the padding appears as "-", while "+" and "/" become "." and "_".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9._]{27}-$")).match(id).hasMatch())
            << id.toStdString();
        // std::string makes this a comparison of text instead of pointers. The Enhanced CD's
        // lead-out has a test of its own below.
        if (row.name != std::string("enhanced CD")) {
            EXPECT_EQ(table.leadOutBlock, row.leadOut);
        }
    }
}

TEST(AudioCDTableOfContentsTest, EnhancedCDEndsItsAudioBeforeTheDataSession)
{
    const auto table = AudioCDTableOfContents::read(
        plist({{180000, audioTracks(1, 10, 150, 17000)}, {300000, {{11, 191400, true}}}}));
    // The audio ends 11,400 blocks before the data track starts: 191400 - 11400 = 180000, not the
    // second session's 300000.
    EXPECT_EQ(table.leadOutBlock, 191400 - 11400);
    // Track 10 has no following audio track, so it runs to that lead-out: from 153150 to 180000,
    // which is 358 seconds.
    EXPECT_EQ(table.durationOfTrack(10), double(180000 - (150 + 9 * 17000)) / 75);
    EXPECT_FALSE(table.startBlocksByTrackNumber.contains(11));
}

TEST(AudioCDTableOfContentsTest, ReadsBinaryPropertyLists)
{
    Testing::TemporaryFolder folder;
    const QString xml =
        folder.write(QStringLiteral("toc.xml"), plist({{30000, audioTracks(1, 3, 150, 9000)}}));
    const QString binary = folder.filePath(QStringLiteral(".TOC.plist"));
    ASSERT_EQ(Testing::runShell(QStringLiteral("plistutil -i '%1' -o '%2'").arg(xml, binary)), 0);
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Makes sure the converter really wrote the binary form; otherwise the read below could pass
    // on XML and prove nothing.
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const auto table = AudioCDTableOfContents::read(bytes);
    EXPECT_EQ(table.lastTrackNumber, 3);
    EXPECT_EQ(table.startBlocksByTrackNumber.value(3), 150 + 2 * 9000);
}

TEST(AudioCDTableOfContentsTest, WorkedExampleAndDurations)
{
    AudioCDTableOfContents table;
    table.firstTrackNumber = 1;
    table.lastTrackNumber = 2;
    table.leadOutBlock = 20000;
    table.startBlocksByTrackNumber = {{1, 150}, {2, 10000}};
    // The hash is taken over upper-case hexadecimal text, not over raw bytes: two digits each for
    // the first and last track, then eight digits for the lead-out (20000 is 4E20) and for each
    // start (150 is 96, 10000 is 2710).
    QByteArray text = "010200004E20"
                      "00000096"
                      "00002710";
    // The text has a field for each of 99 tracks; two are filled above, so 97 zero fields follow.
    // Leaving them out would give another hash.
    for (int field = 0; field < 97; ++field)
        text += "00000000";
    QByteArray expected = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
    expected.replace('+', '.').replace('/', '_').replace('=', '-');
    EXPECT_EQ(table.musicBrainzDiscID(), QString::fromLatin1(expected));
    EXPECT_EQ(table.musicBrainzDiscID(), libdiscidID(table));

    EXPECT_EQ(table.durationOfTrack(1), (10000.0 - 150) / 75);
    EXPECT_EQ(table.durationOfTrack(2), (20000.0 - 10000) / 75);
    EXPECT_EQ(table.durationOfTrack(0), std::nullopt);
    EXPECT_EQ(table.durationOfTrack(3), std::nullopt);
}

TEST(AudioCDTableOfContentsTest, RefusesFilesWithoutAudioOrOfAnotherShape)
{
    const auto unreadable = AudioCDError::unreadableTableOfContents();
    EXPECT_EQ(unreadable.description(), QStringLiteral("The CD’s track list couldn’t be read."));
    // Both lists have the right shape but hold no audio: one has no session, the other only a data
    // track. That is an AudioCDError fit to show to the user, while the malformed input further
    // down throws TableOfContentsDecodingError.
    for (const QByteArray& bytes : {plist({}), plist({{9000, {{1, 150, true}}}})}) {
        try {
            (void)AudioCDTableOfContents::read(bytes);
            ADD_FAILURE() << "read";
        } catch (const AudioCDError& error) {
            EXPECT_EQ(error, unreadable);
        }
    }
    // Removes both the key and its value, so the list stays well-formed and only the Data entry is
    // missing from the track.
    QByteArray withoutData = plist({{9000, {{1, 150, false}}}});
    withoutData.replace("<key>Data</key><false/>", "");
    // 150 occurs only as the start block, as the lead-out is 9000, so the replacement changes the
    // type of that one value.
    QByteArray wrongType = plist({{9000, {{1, 150, false}}}});
    wrongType.replace("<integer>150</integer>", "<string>150</string>");
    for (const QByteArray& bytes : {withoutData, wrongType, QByteArray("not a plist"), QByteArray()})
        EXPECT_THROW((void)AudioCDTableOfContents::read(bytes), TableOfContentsDecodingError)
            << bytes.constData();
}

TEST(AudioCDErrorTest, Texts)
{
    EXPECT_EQ(AudioCDError::lookupFailed(503).description(),
              QStringLiteral("MusicBrainz didn’t answer (HTTP 503)."));
}

// A failed conversion names the track by number and title and says why in words; FFmpeg's code is only in
// the details.
TEST(AudioCDErrorTest, ConversionFailuresSayWhyInWords)
{
    struct Case {
        int status;
        QString title;
        QString description;
        std::optional<QString> suggestion;
        QString details;
    };
    const QString clean =
        QStringLiteral("Clean the CD and import the track again. The tracks before it are kept.");
    // Different codes may share their words: -1094995529 and -22 both mean damaged audio and
    // differ only in the details. The row for -28 has no title, so the quoted part drops out of
    // the sentence; status 0 has neither a known reason nor a suggestion.
    const QList<Case> cases{
        {-1094995529, QStringLiteral("Song"),
         QStringLiteral("Track 3 “Song” couldn’t be converted because its audio data is damaged."), clean,
         QStringLiteral("FFmpeg error -1094995529: Invalid data found when processing input.")},
        {-22, QStringLiteral("Song"),
         QStringLiteral("Track 3 “Song” couldn’t be converted because its audio data is damaged."), clean,
         QStringLiteral("FFmpeg error -22: Invalid argument.")},
        {-5, QStringLiteral("Song"),
         QStringLiteral("Track 3 “Song” couldn’t be converted because the CD couldn’t be read there."), clean,
         QStringLiteral("FFmpeg error -5: Input/output error.")},
        {-28, QString(),
         QStringLiteral("Track 3 couldn’t be converted because the destination disk is full."),
         QStringLiteral("Make room on the disk, or choose another folder, and import again."),
         QStringLiteral("FFmpeg error -28: No space left on device.")},
        {-13, QStringLiteral("Song"),
         QStringLiteral("Track 3 “Song” couldn’t be converted because Pallesk has no permission to read the "
                        "track or write the file."),
         QStringLiteral("Choose a folder you can write to, and import again."),
         QStringLiteral("FFmpeg error -13: Permission denied.")},
        {0, QStringLiteral("Song"),
         QStringLiteral("Track 3 “Song” couldn’t be converted: FFmpeg stopped with an error."), std::nullopt,
         QStringLiteral("FFmpeg gave no error code.")},
    };
    for (const auto& c : cases) {
        const AudioCDError error = AudioCDError::encodingFailed(3, c.title, c.status);
        EXPECT_EQ(error.description(), c.description) << c.status;
        // For status 0 this looks for the digit 0, which works because the only number in these
        // texts is track 3.
        EXPECT_FALSE(error.description().contains(QString::number(c.status))) << c.status;
        EXPECT_EQ(error.recoverySuggestion(), c.suggestion) << c.status;
        EXPECT_EQ(error.details(), c.details) << c.status;
    }
    EXPECT_EQ(AudioCDError::taggingFailed(4, QStringLiteral("Intro")).description(),
              QStringLiteral("Track 4 “Intro” was converted, but its tags couldn’t be written."));
}

} // namespace
} // namespace Pallesk
