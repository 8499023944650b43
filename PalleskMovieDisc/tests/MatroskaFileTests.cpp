/*
 * Checks EBMLReader's decoding of single elements and MatroskaFile's reading of whole files. Most
 * inputs are assembled with the EBMLBuilder functions and reach the reader through a callback over
 * a byte array, which lets each case state one oddity in a few bytes. Expected tracks, rates and
 * durations stand beside the input in tables. The last part creates one film with ffmpeg and
 * mkvmerge, shares it among the fixture's tests, and compares the reader's results with what the
 * MKVToolNix programs report, both for the whole file and for cut copies.
 */
#include "EBMLBuilder.h"
#include "EBMLReader.h"
#include "MatroskaFile.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

namespace Pallesk {
namespace {

using namespace Testing;

// Stands in for a file: the callback keeps its own QByteArray, so it can outlive the argument. A
// read starting outside the data gives nothing, and one running past the end gives what is left:
// from 10 bytes, offset 8 and count 5 return 2.
MatroskaFile::ReadBytes overBuffer(const QByteArray& data)
{
    return [data](qint64 offset, qint64 count) {
        if (offset < 0 || offset >= data.size())
            return QByteArray();
        return data.mid(offset, count);
    };
}

std::optional<MatroskaFile> readBuffer(const QByteArray& data)
{
    return MatroskaFile::read(overBuffer(data));
}

// MARK: EBML

TEST(EBMLReaderTests, DecodesIDsAndSizesOfEveryLengthAndRefusesTheReservedFirstBytes)
{
    struct Case {
        const char* hex;
        std::optional<quint32> id;
        std::optional<int> idLength;
    };
    // The leading zero bits of the first byte set the length, and the marker bit stays part of the
    // ID: 42 starts with 01, so 4282 is a two-byte ID of 0x4282. 0F would mean five bytes and 00
    // has no marker, so both are refused. 1A45DF promises four bytes but holds three.
    for (const Case& c : {Case{"AE", 0xAE, 1}, Case{"4282", 0x4282, 2}, Case{"2AD7B1", 0x2AD7B1, 3},
                          Case{"1A45DFA3", 0x1A45DFA3, 4}, Case{"00AE", {}, {}}, Case{"0FAE", {}, {}},
                          Case{"1A45DF", {}, {}}, Case{"", {}, {}}}) {
        const auto id = EBMLReader(QByteArray::fromHex(c.hex)).readID(0);
        EXPECT_EQ(id ? std::optional(id->id) : std::nullopt, c.id) << c.hex;
        EXPECT_EQ(id ? std::optional(id->length) : std::nullopt, c.idLength) << c.hex;
    }

    struct SizeCase {
        const char* hex;
        bool decodes;
        std::optional<qint64> size;
        int length;
    };
    // Unlike in IDs, the marker bit is removed, so 81 is 1 and 4002 is 2. A field whose remaining
    // bits are all ones decodes to an unknown size, which differs from failing to decode: FF has a
    // length but no size, while 00 has neither. 2^56 - 2 is the largest size that can be stated,
    // and 20FF lacks the third byte it announces.
    for (const SizeCase& c :
         {SizeCase{"81", true, 1, 1}, SizeCase{"4002", true, 2, 2}, SizeCase{"FF", true, {}, 1},
          SizeCase{"7FFF", true, {}, 2}, SizeCase{"01FFFFFFFFFFFFFF", true, {}, 8},
          SizeCase{"01FFFFFFFFFFFFFE", true, 0xFFFFFFFFFFFFFE, 8}, SizeCase{"00", false, {}, 0},
          SizeCase{"4000", true, 0, 2}, SizeCase{"20FF", false, {}, 0}}) {
        const auto size = EBMLReader(QByteArray::fromHex(c.hex)).readSize(0);
        ASSERT_EQ(size.has_value(), c.decodes) << c.hex;
        if (size) {
            EXPECT_EQ(size->size, c.size) << c.hex;
            EXPECT_EQ(size->length, c.length) << c.hex;
        }
    }
}

TEST(EBMLReaderTests, ListsChildrenUntilAHeaderFailsOrASizeIsUnknown)
{
    // Elements hold ID, payload offset and size. The first takes bytes 0 to 2 with its payload at
    // 2; the second starts at 3, so its five characters are at 5. The closing 0F cannot start an
    // ID and ends the list without spoiling the two before it.
    const QByteArray data =
        unsignedElement(0x83, 1) + stringElement(0x86, "A_AAC") + QByteArray::fromHex("0F");
    const EBMLReader reader(data);
    const auto children = reader.children(0);
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0], (EBMLElement{0x83, 2, 1}));
    EXPECT_EQ(children[1], (EBMLElement{0x86, 5, 5}));

    // With no size there is no telling where the next element starts, so the open element is
    // listed, the one after it is not, and no payload can be taken.
    const EBMLReader unknown(QByteArray::fromHex("AE") + unknownSize + unsignedElement(0x83, 1));
    const auto open = unknown.children(0);
    ASSERT_EQ(open.size(), 1);
    EXPECT_FALSE(open[0].size);
    EXPECT_FALSE(unknown.payload(open[0]));

    // A child running past the end is still listed, and the list ends after it.
    const EBMLReader overrun(elementHeader(0x86, 100) + "abc");
    const auto overrunning = overrun.children(0);
    ASSERT_EQ(overrunning.size(), 1);
    EXPECT_FALSE(overrun.payload(overrunning[0]));
}

TEST(EBMLReaderTests, ReadsValuesByTheirPayloadLength)
{
    // An integer may have up to 8 bytes and is 0 when empty; a float needs exactly 4 or 8, so the
    // same empty element is no float. NULs around a string are dropped, and a byte that is not
    // UTF-8 becomes U+FFFD. The explicit length of 5 is needed because a literal would otherwise
    // end at its first NUL, and "b" stands in a literal of its own because \xFF would take it as
    // another hex digit.
    const QByteArray data = unsignedElement(0x83, 0x0102030405060708) + element(0x83, QByteArray(9, '\1')) +
                            element(0x83, {}) + doubleElement(0x4489, 5400000.0) +
                            floatElement(0x4489, 1.5f) + element(0x4489, QByteArray(2, '\0')) +
                            stringElement(0x86, QByteArray("\0de\0\0", 5)) +
                            stringElement(0x86, "a\xFF"
                                                "b");
    const EBMLReader reader(data);
    const auto e = reader.children(0);
    ASSERT_EQ(e.size(), 8);
    EXPECT_EQ(reader.unsignedValue(e[0]), 0x0102030405060708u);
    EXPECT_FALSE(reader.unsignedValue(e[1]));
    EXPECT_EQ(reader.unsignedValue(e[2]), 0u);
    EXPECT_EQ(reader.floatValue(e[3]), 5400000.0);
    EXPECT_EQ(reader.floatValue(e[4]), 1.5);
    EXPECT_FALSE(reader.floatValue(e[5]));
    EXPECT_FALSE(reader.floatValue(e[2]));
    EXPECT_EQ(reader.stringValue(e[6]), QStringLiteral("de"));
    EXPECT_EQ(reader.stringValue(e[7]), QStringLiteral("a\uFFFDb"));
}

// MARK: Hand-built files

MatroskaFile::Track videoTrack()
{
    // The track expected from a plain videoEntry. Only the codec is set, so comparisons rely on
    // Track's defaults describing a video track without further facts.
    MatroskaFile::Track track;
    track.codec = QStringLiteral("H.264");
    return track;
}

TEST(MatroskaFileTests, BuildsTracksFromTheirEntries)
{
    using Track = MatroskaFile::Track;
    using Kind = MatroskaFile::TrackKind;
    const auto audio = [](const QByteArray& extra) {
        return element(0xAE, unsignedElement(0x83, 2) + extra);
    };
    // An audio track without a codec ID, which is expected to be named "Unknown", so these cases
    // differ in the language alone.
    const auto withLanguage = [](std::optional<QString> code) {
        Track track;
        track.kind = Kind::audio;
        track.codec = QStringLiteral("Unknown");
        track.languageCode = code;
        return track;
    };
    struct Case {
        const char* name;
        QByteArray entry;
        std::optional<Track> expected;
    };
    // Matches the "every audio field" case. There the channel count appears twice, 6 and then 2,
    // and the first is kept; "de" from the BCP 47 element wins over "ger". The entry also carries
    // a frame duration and an HDR transfer value, yet neither may show up on an audio track.
    Track fullAudio;
    fullAudio.kind = Kind::audio;
    fullAudio.codec = QStringLiteral("AAC");
    fullAudio.name = QStringLiteral("Stereo");
    fullAudio.languageCode = QStringLiteral("de");
    fullAudio.isDefault = false;
    fullAudio.channelCount = 6;
    fullAudio.sampleRate = 48000;
    // An unknown codec ID passes through unchanged, and an empty name counts as no name.
    Track subtitles;
    subtitles.kind = Kind::subtitles;
    subtitles.codec = QStringLiteral("V_QUICKTIME");
    Track framed = videoTrack();
    // The file stores the duration of a frame in nanoseconds, so 41708333 gives about 23.976
    // frames a second. A duration of 0 leaves the rate unset instead of dividing by it.
    framed.framesPerSecond = 1e9 / 41708333;
    framed.pixelWidth = 1920;
    Track dolby = videoTrack();
    // Expected for both Dolby Vision mappings, whose types are the ASCII codes of "dvcC" and
    // "dvvC". In the first case an unrelated mapping comes before it and the transfer value 16
    // alone would mean HDR10; Dolby Vision has to win over both.
    dolby.dynamicRange = QStringLiteral("Dolby Vision");
    Track hdr10 = videoTrack();
    hdr10.dynamicRange = QStringLiteral("HDR10");
    Track hlg = videoTrack();
    hlg.dynamicRange = QStringLiteral("HLG");
    const auto colour = [](quint64 transfer) {
        return element(0xE0, element(0x55B0, unsignedElement(0x55BA, transfer)));
    };
    const auto mapping = [](quint64 type) { return element(0x41E4, unsignedElement(0x41E7, type)); };
    // Entries with an unsupported or missing type expect nullopt: the file itself is read but has
    // no tracks.
    const QList<Case> cases{
        {"complex", element(0xAE, unsignedElement(0x83, 3)), std::nullopt},
        {"buttons", element(0xAE, unsignedElement(0x83, 18)), std::nullopt},
        {"no type", element(0xAE, stringElement(0x86, "A_AAC")), std::nullopt},
        {"every audio field",
         audio(
             stringElement(0x86, "A_AAC/MPEG4/LC") + stringElement(0x536E, "Stereo") +
             stringElement(0x22B59C, "ger") + stringElement(0x22B59D, "de") + unsignedElement(0x88, 0) +
             element(0xE1, unsignedElement(0x9F, 6) + doubleElement(0xB5, 48000) + unsignedElement(0x9F, 2)) +
             unsignedElement(0x23E383, 21333333) + colour(16)),
         fullAudio},
        {"unknown codec, empty name",
         element(0xAE, unsignedElement(0x83, 0x11) + stringElement(0x86, "V_QUICKTIME") +
                           stringElement(0x536E, "")),
         subtitles},
        {"und", audio(stringElement(0x22B59C, "und")), withLanguage(std::nullopt)},
        {"BCP 47 und wins", audio(stringElement(0x22B59D, "und") + stringElement(0x22B59C, "ger")),
         withLanguage(std::nullopt)},
        {"no language is not eng", audio({}), withLanguage(std::nullopt)},
        {"ISO 639-2", audio(stringElement(0x22B59C, "fre")), withLanguage(QStringLiteral("fre"))},
        {"frame rate and width",
         videoEntry(1, unsignedElement(0x23E383, 41708333) + element(0xE0, unsignedElement(0xB0, 1920))),
         framed},
        {"no frame rate for 0", videoEntry(1, unsignedElement(0x23E383, 0)), videoTrack()},
        {"dvcC", videoEntry(1, mapping(0x10) + mapping(0x64766343) + colour(16)), dolby},
        {"dvvC", videoEntry(1, mapping(0x64767643)), dolby},
        {"PQ", videoEntry(1, colour(16)), hdr10},
        {"HLG", videoEntry(1, colour(18)), hlg},
        {"BT.709", videoEntry(1, colour(1)), videoTrack()},
    };
    for (const Case& c : cases) {
        const auto file = readBuffer(matroska(tracks(c.entry)));
        ASSERT_TRUE(file) << c.name;
        if (!c.expected) {
            EXPECT_TRUE(file->tracks.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(file->tracks.size(), 1) << c.name;
        const Track& got = file->tracks[0];
        EXPECT_EQ(got.codec, c.expected->codec) << c.name;
        // Codec and language are compared on their own first, so that a failure names the field;
        // the comparison of whole tracks below covers the rest.
        EXPECT_EQ(got.languageCode, c.expected->languageCode) << c.name;
        EXPECT_EQ(got.framesPerSecond.has_value(), c.expected->framesPerSecond.has_value()) << c.name;
        if (got.framesPerSecond && c.expected->framesPerSecond) {
            EXPECT_NEAR(*got.framesPerSecond, *c.expected->framesPerSecond, 1e-9) << c.name;
        }
        // Takes over the expected frame rate, which was checked within a tolerance above, so that
        // rounding cannot upset the exact comparison of all other fields.
        Track comparable = got;
        comparable.framesPerSecond = c.expected->framesPerSecond;
        EXPECT_EQ(comparable, *c.expected) << c.name;
    }
    EXPECT_EQ(MatroskaFile::codecName(QString()), QStringLiteral("Unknown"));
}

TEST(MatroskaFileTests, TakesBitRatesFromTheStatisticsTagsOfEachTrack)
{
    const auto simple = [](const QByteArray& name, const QByteArray& value) {
        return element(0x67C8, stringElement(0x45A3, name) + stringElement(0x4487, value));
    };
    // A tag that applies to the given track UIDs. An empty list leaves the targets empty, which
    // makes it a tag for the whole file.
    const auto tag = [](QList<quint64> uids, const QByteArray& simples) {
        QByteArray targets;
        for (const quint64 uid : uids)
            targets += unsignedElement(0x63C5, uid);
        return element(0x7373, element(0x63C0, targets) + simples);
    };
    struct Case {
        const char* name;
        QByteArray tags;
        std::optional<double> track5;
        std::optional<double> track6;
    };
    // In "first rate wins", "x" is no number and is passed over, 2.5e3 becomes 2500 for both
    // targets, and the 9 comes too late. Within one tag the first usable rate counts, but between
    // tags the last one does: a later tag for the same track replaces the rate, or clears it when
    // it has none. A whole-file rate goes to no track.
    const QList<Case> cases{
        {"BPS-eng", tag({5}, simple("DURATION", "1") + simple("BPS-eng", "6000000")), 6e6, {}},
        {"first rate wins", tag({5, 6}, simple("BPS", "x") + simple("BPS", "2.5e3") + simple("BPS", "9")),
         2500, 2500},
        {"leading space", tag({5}, simple("BPS", " 6000000")), {}, {}},
        {"BPSX is no rate", tag({5}, simple("BPSX", "1")), {}, {}},
        {"a later tag clears", tag({5}, simple("BPS", "6000000")) + tag({5}, simple("TITLE", "x")), {}, {}},
        {"a later tag replaces", tag({5}, simple("BPS", "1")) + tag({5}, simple("BPS", "2")), 2, {}},
        {"whole-file tag", tag({}, simple("BPS", "7")), {}, {}},
    };
    for (const Case& c : cases) {
        const auto file =
            readBuffer(matroska(tracks(videoEntry(5) + videoEntry(6)) + element(0x1254C367, c.tags)));
        ASSERT_TRUE(file) << c.name;
        ASSERT_EQ(file->tracks.size(), 2) << c.name;
        EXPECT_EQ(file->tracks[0].bitsPerSecond, c.track5) << c.name;
        EXPECT_EQ(file->tracks[1].bitsPerSecond, c.track6) << c.name;
    }
}

TEST(MatroskaFileTests, ComputesTheDurationFromInfo)
{
    struct Case {
        const char* name;
        QByteArray info;
        double seconds;
    };
    // Seconds are the duration times the scale in nanoseconds, divided by 1e9. Without a scale,
    // 1000000 applies: 5400000 × 1000000 / 1e9 = 5400. With a scale of 1000, 2e6 units are 2
    // seconds. The two-byte payload is not zero, so reading it as a number could not pass for the
    // expected 0.
    const QList<Case> cases{
        {"default scale", doubleElement(0x4489, 5400000.0), 5400},
        {"4-byte duration", floatElement(0x4489, 5400000.0f), 5400},
        {"scale", unsignedElement(0x2AD7B1, 1000) + doubleElement(0x4489, 2e6), 2},
        {"2-byte duration", element(0x4489, QByteArray(2, '\x40')), 0},
    };
    for (const Case& c : cases) {
        const auto file = readBuffer(matroska(element(0x1549A966, c.info) + tracks(videoEntry(1))));
        ASSERT_TRUE(file) << c.name;
        EXPECT_DOUBLE_EQ(file->durationInSeconds, c.seconds) << c.name;
    }
}

TEST(MatroskaFileTests, FindsTopLevelElementsByWalkingOrThroughTheSeekHead)
{
    const QByteArray trackList = tracks(videoEntry(1));
    const QByteArray cluster = element(0x1F43B675, QByteArray(64, '\0'));
    // Seek positions count from the Segment's data start; the SeekHead here is 27 bytes (one Seek) long.
    const QByteArray oneSeek = seekHead({{0x1654AE6B, 0}});
    const auto seekTo = [&](qint64 position) { return seekHead({{0x1654AE6B, quint64(position)}}); };
    // The length of a SeekHead is measured on one with position 0, as it is needed before the real
    // position is known. It stays the same only while positions are below 256, because
    // unsignedElement uses a second byte from there on. The cluster takes 69 bytes, so the
    // positions used here fit.
    const qint64 headLength = oneSeek.size();
    const QByteArray openVoid = QByteArray::fromHex("EC") + unknownSize;
    const QByteArray segmentOpen = QByteArray::fromHex("18538067") + unknownSize;
    struct Case {
        const char* name;
        QByteArray file;
        bool found;
    };
    // Found means that a Tracks element was reached. The walk ends at the first Cluster or at an
    // element of unknown size, and whatever lies behind can be reached only through a SeekHead. A
    // seek position has to lead to an element with the right ID: one that lands on the cluster
    // finds nothing, and neither does one near 2^64. With two SeekHeads the first gives the true
    // position and the second points at 0, the first SeekHead itself, so finding the tracks shows
    // which was used.
    const QList<Case> cases{
        {"plain", matroska(trackList), true},
        {"segment of unknown size", ebmlHeader() + segmentOpen + trackList, true},
        {"webm", ebmlHeader("webm") + element(0x18538067, trackList), true},
        {"NUL-padded doc type", ebmlHeader(QByteArray("matroska\0\0", 10)) + element(0x18538067, trackList),
         true},
        {"Matroska", ebmlHeader("Matroska") + element(0x18538067, trackList), false},
        {"no doc type", element(0x1A45DFA3, unsignedElement(0x4286, 1)) + element(0x18538067, trackList),
         false},
        {"no segment", ebmlHeader() + element(0x1549A966, {}) + trackList, false},
        {"no tracks", matroska(element(0x1549A966, {})), false},
        {"tracks after a cluster", matroska(cluster + trackList), false},
        {"tracks after a cluster, sought",
         matroska(seekTo(headLength + cluster.size()) + cluster + trackList), true},
        {"unknown size ends the walk", matroska(openVoid + trackList), false},
        {"unknown size, sought", matroska(seekTo(headLength + openVoid.size()) + openVoid + trackList), true},
        {"position near the largest", matroska(seekHead({{0x1654AE6B, 0xFFFFFFFFFFFFFFF0}}) + cluster),
         false},
        {"position at a wrong element", matroska(seekTo(headLength) + cluster + trackList), false},
        {"first SeekHead wins",
         matroska(seekTo(headLength * 2 + cluster.size()) + seekTo(0) + cluster + trackList), true},
        {"header above 16 MiB", elementHeader(0x1A45DFA3, 0x1000001) + QByteArray(64, '\0'), false},
        {"tracks above 16 MiB", matroska(elementHeader(0x1654AE6B, 0x1000001)), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readBuffer(c.file).has_value(), c.found) << c.name;

    // A Tracks element of exactly 16 MiB is still read.
    QByteArray exact = videoEntry(1);
    // Pads the payload to the limit with a Void element. Its header takes 5 bytes, one for the ID
    // and four for a size of this magnitude, which is why 5 is subtracted besides the entry's own
    // length. One byte more is refused in the cases above.
    exact += element(0xEC, QByteArray(0x1000000 - exact.size() - 5, '\0'));
    ASSERT_EQ(exact.size(), 0x1000000);
    const auto file = readBuffer(matroska(tracks(exact)));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->tracks.size(), 1);
}

TEST(MatroskaFileTests, StopsAfterSixtyFourTopLevelElements)
{
    // 63 Voids leave Tracks as the 64th element, which is still read; one more makes it the 65th.
    // The Voids are empty, so it is the count that matters here, not the number of bytes.
    QByteArray voids;
    for (int i = 0; i < 63; ++i)
        voids += element(0xEC, {});
    EXPECT_TRUE(readBuffer(matroska(voids + tracks(videoEntry(1)))));
    EXPECT_FALSE(readBuffer(matroska(voids + element(0xEC, {}) + tracks(videoEntry(1)))));
}

TEST(MatroskaFileTests, ReadsNoMoreThanTheFileHolds)
{
    // Sizes claiming far more than is there never size a read beyond what is left of the file.
    TemporaryFolder folder;
    // The last header announces 16777215 bytes, and the file ends right behind it. The track
    // before it must still be found.
    const QString path = folder.write(QStringLiteral("short.mkv"),
                                      matroska(tracks(videoEntry(1))) + elementHeader(0x1254C367, 0xFFFFFF));
    const auto file = MatroskaFile::read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->tracks.size(), 1);
    // A folder and a missing file both give no value.
    EXPECT_FALSE(MatroskaFile::read(folder.path()));
    EXPECT_FALSE(MatroskaFile::read(folder.filePath(QStringLiteral("missing.mkv"))));
}

// MARK: Files from mkvmerge

class MkvmergeFileTests : public ::testing::Test {
protected:
    // Runs once before the fixture's first test, because creating the film takes several programs.
    // The tests share the result through static members and so must leave the film unchanged.
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder;
        // Makes two seconds of H.264 video at 24000/1001 frames a second, stereo AAC and one
        // subtitle, and joins them in that order, which later checks by track index rely on. The
        // && between the commands lets any failure show in the exit code. The doubled backslashes
        // leave \n for printf to turn into line breaks.
        const QString commands = QStringLiteral(
            "cd '%1' && ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=24000/1001 -t 2 -c:v libx264 "
            "-preset ultrafast video.mp4 && ffmpeg -v error -f lavfi -i sine=sample_rate=48000 -ac 2 -t 2 "
            "-c:a aac "
            "audio.m4a && printf '1\\n00:00:00,500 --> 00:00:01,500\\nBonjour\\n' > subs.srt && mkvmerge -q "
            "-o film.mkv "
            "video.mp4 --language 0:ger --track-name 0:Stereo audio.m4a --language 0:fre "
            "--default-track-flag 0:no "
            "subs.srt");
        ASSERT_EQ(runShell(commands.arg(folder->path())), 0);
        film = folder->filePath(QStringLiteral("film.mkv"));
    }
    static void TearDownTestSuite() { delete folder; }

    // The element offsets mkvinfo reports, by its name of the element.
    static qint64 offsetOf(const QString& name)
    {
        // Returns the offset from the first line of mkvinfo's output whose element name begins
        // with the given text, or -1 when there is none. For Cluster, of which a film can have
        // many, that is the first one. The multiline option lets ^ and $ match at each line
        // instead of at the ends of the whole output.
        const QString info = QString::fromUtf8(
            runProgram(QStringLiteral("mkvinfo"), {QStringLiteral("-v"), QStringLiteral("-p"), film}));
        const QRegularExpression line(
            QStringLiteral("^\\|?\\+ %1.* at 0x([0-9a-f]+)$").arg(QRegularExpression::escape(name)),
            QRegularExpression::MultilineOption);
        const auto match = line.match(info);
        return match.hasMatch() ? match.captured(1).toLongLong(nullptr, 16) : -1;
    }

    static inline TemporaryFolder* folder = nullptr;
    static inline QString film;
};

TEST_F(MkvmergeFileTests, AgreesWithMkvmergeAndTheStatisticsTags)
{
    const auto file = MatroskaFile::read(film);
    ASSERT_TRUE(file);
    const QByteArray identification = runProgram(QStringLiteral("mkvmerge"), {QStringLiteral("-J"), film});
    const auto json = QJsonDocument::fromJson(identification).object();
    // Track UIDs pass 2^53, beyond what a JSON number keeps: they are taken from the text, in track order.
    QList<quint64> uids;
    const QRegularExpression uidProperty(QStringLiteral("\"uid\": (\\d+)"));
    for (const auto& match : uidProperty.globalMatch(QString::fromUtf8(identification)))
        uids.append(match.captured(1).toULongLong());
    EXPECT_NEAR(file->durationInSeconds, json[u"container"][u"properties"][u"duration"].toDouble() / 1e9,
                1e-6);
    const QJsonArray tracks = json[u"tracks"].toArray();
    ASSERT_EQ(file->tracks.size(), tracks.size());
    // UIDs are matched to tracks by position, so one "uid" too many or too few in the text would
    // shift them; equal counts guard against that.
    ASSERT_EQ(uids.size(), tracks.size());

    // mkvextract's tags: the BPS statistics by track UID (written after the Clusters).
    QHash<quint64, double> rates;
    QXmlStreamReader xml(
        runProgram(QStringLiteral("mkvextract"), {film, QStringLiteral("tags"), QStringLiteral("-")}));
    // The UID and the name are remembered while reading, since a value means something only
    // together with the TrackUID and Name that came before it. A String counts only when the
    // latest name is BPS.
    quint64 uid = 0;
    QString name;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"TrackUID")
            uid = xml.readElementText().toULongLong();
        else if (xml.name() == u"Name")
            name = xml.readElementText();
        else if (xml.name() == u"String" && name == u"BPS")
            rates.insert(uid, xml.readElementText().toDouble());
    }
    // Demands a rate for every track, so that the comparison in the loop cannot pass merely
    // because both sides have none.
    ASSERT_EQ(rates.size(), tracks.size());

    const QHash<QString, MatroskaFile::TrackKind> kinds{
        {QStringLiteral("video"), MatroskaFile::TrackKind::video},
        {QStringLiteral("audio"), MatroskaFile::TrackKind::audio},
        {QStringLiteral("subtitles"), MatroskaFile::TrackKind::subtitles}};
    for (int i = 0; i < tracks.size(); ++i) {
        const auto& track = file->tracks[i];
        const QJsonObject expected = tracks[i].toObject();
        const QJsonObject properties = expected[u"properties"].toObject();
        SCOPED_TRACE(i);
        EXPECT_EQ(track.kind, kinds.value(expected[u"type"].toString()));
        // Both sides go through codecName, so this checks that the right codec ID was read, not
        // how it is named.
        EXPECT_EQ(track.codec, MatroskaFile::codecName(properties[u"codec_id"].toString()));
        const QString language = properties[u"language_ietf"].toString();
        // mkvmerge writes "und" for an undetermined language, which the reader reports as no
        // language.
        EXPECT_EQ(track.languageCode, language == u"und" ? std::nullopt : std::optional(language));
        EXPECT_EQ(track.name, properties.contains(u"track_name")
                                  ? std::optional(properties[u"track_name"].toString())
                                  : std::nullopt);
        EXPECT_EQ(track.isDefault, properties[u"default_track"].toBool());
        const quint64 trackUID = uids.value(i);
        EXPECT_EQ(track.bitsPerSecond,
                  rates.contains(trackUID) ? std::optional(rates.value(trackUID)) : std::nullopt);
        // Only video tracks have pixel dimensions, given as text such as "320x240". The frame rate
        // is checked here too, from the frame duration in nanoseconds; the other kinds must have
        // neither a width nor a frame rate.
        if (properties.contains(u"pixel_dimensions")) {
            const QStringList size = properties[u"pixel_dimensions"].toString().split(u'x');
            EXPECT_EQ(track.pixelWidth, size[0].toLongLong());
            EXPECT_EQ(track.pixelHeight, size[1].toLongLong());
            ASSERT_TRUE(track.framesPerSecond);
            EXPECT_NEAR(*track.framesPerSecond, 1e9 / properties[u"default_duration"].toDouble(), 1e-9);
        } else {
            EXPECT_FALSE(track.pixelWidth);
            EXPECT_FALSE(track.framesPerSecond);
        }
        EXPECT_EQ(track.channelCount, properties.contains(u"audio_channels")
                                          ? std::optional<qint64>(properties[u"audio_channels"].toInt())
                                          : std::nullopt);
        EXPECT_EQ(track.sampleRate, properties.contains(u"audio_sampling_frequency")
                                        ? std::optional(properties[u"audio_sampling_frequency"].toDouble())
                                        : std::nullopt);
        EXPECT_FALSE(track.dynamicRange);
    }
    // The track was muxed as "ger", but mkvmerge also stores the BCP 47 form, and that is the one
    // the reader prefers.
    EXPECT_EQ(file->tracks[1].languageCode, QStringLiteral("de"));
}

TEST_F(MkvmergeFileTests, ATruncatedFileGivesWhatItsHeadersStillHold)
{
    QFile source(film);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    const qint64 segment = offsetOf(QStringLiteral("Segment"));
    const qint64 tracks = offsetOf(QStringLiteral("Tracks"));
    const qint64 cluster = offsetOf(QStringLiteral("Cluster"));
    const qint64 tags = offsetOf(QStringLiteral("Tags"));
    ASSERT_GT(segment, 0);
    // The cases below depend on this order: the statistics stand behind the Clusters, so a cut at
    // the first Cluster keeps every track but loses the bit rates.
    ASSERT_GT(tags, cluster);
    ASSERT_GT(cluster, tracks);
    struct Case {
        const char* name;
        qint64 length;
        std::optional<int> trackCount;
        bool bitRates;
    };
    // No count means that the read fails, 0 that Tracks was reached but holds no complete entry.
    // Six bytes into Tracks there is no file yet, while 20 bytes in there is one without tracks.
    // From the first Cluster on all three tracks are there, but a cut inside Tags still leaves the
    // video without a bit rate.
    const QList<Case> cases{
        {"inside the EBML header", 20, {}, false},
        {"inside the Segment's header", segment + 5, {}, false},
        {"before Tracks", tracks, {}, false},
        {"Tracks' header only", tracks + 6, {}, false},
        {"inside the first TrackEntry", tracks + 20, 0, false},
        {"at the first Cluster", cluster, 3, false},
        {"inside Tags", tags + 40, 3, false},
        {"whole", whole.size(), 3, true},
    };
    for (const Case& c : cases) {
        const auto file = readBuffer(whole.left(c.length));
        // Turning the result into an optional count keeps "no file" apart from "no tracks", and
        // the assertion ends the test before a wrong count reaches the check on the first track.
        ASSERT_EQ(file ? std::optional(int(file->tracks.size())) : std::nullopt, c.trackCount) << c.name;
        if (file && !file->tracks.isEmpty()) {
            EXPECT_EQ(file->tracks[0].bitsPerSecond.has_value(), c.bitRates) << c.name;
        }
    }
}

} // namespace
} // namespace Pallesk
