/*
 * Builds DVD information files byte by byte in memory and compares what IFOParser and DVDDisc make
 * of them with values worked out by hand. The put helpers write big-endian fields into a growing
 * buffer; videoManager and titleSet use them to lay out the disc's title list and one title set.
 * Parser tests hand these buffers over directly, often cut short or with overstated counts, while
 * disc tests write them into a temporary VIDEO_TS folder first. The last test instead authors a
 * real disc with external programs and compares the result with lsdvd's listing, so it skips
 * itself where those programs are not installed.
 */
#include "DVDDisc.h"
#include "IFOParser.h"
#include "TemporaryFolder.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

namespace Pallesk {
namespace {

// Writes the low 16 bits of the value, high byte first, so 0x0102 becomes 01 02. The buffer grows
// with zeros when it is too short, which lets callers write fields in any order and leave gaps
// that read as zero.
void put16(QByteArray& data, qsizetype at, quint32 value)
{
    if (data.size() < at + 2)
        data.resize(at + 2, '\0');
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}

void put32(QByteArray& data, qsizetype at, quint32 value)
{
    put16(data, at, value >> 16);
    put16(data, at + 2, value & 0xFFFF);
}

// After the resize the replaced range lies wholly inside the buffer and has the same length as the
// new bytes, so nothing behind it shifts.
void putBytes(QByteArray& data, qsizetype at, const QByteArray& bytes)
{
    if (data.size() < at + bytes.size())
        data.resize(at + bytes.size(), '\0');
    data.replace(at, bytes.size(), bytes);
}

// Synthetic information files, laid out as discs lay them out (tables at sector 1 and on).
struct TitleRow {
    int angles = 1;
    int chapters = 1;
    int titleSet = 1;
    int titleSetTitle = 1;
};

// Lays out a title list: a 12-byte signature, the table's sector number at 196, then at byte 2048
// a two-byte count and, from 2056, one 12-byte row per title. Without titles the file ends right
// after the count, at 2050 bytes. Title numbers are not stored; they follow from the row's
// position.
QByteArray videoManager(const QList<TitleRow>& titles)
{
    QByteArray data("DVDVIDEO-VMG");
    put32(data, 196, 1);
    put16(data, 2048, quint32(titles.size()));
    for (qsizetype k = 0; k < titles.size(); ++k) {
        const qsizetype entry = 2048 + 8 + 12 * k;
        putBytes(data, entry, QByteArray::fromHex("3C"));
        putBytes(data, entry + 1, QByteArray(1, char(titles[k].angles)));
        put16(data, entry + 2, quint32(titles[k].chapters));
        putBytes(data, entry + 6, QByteArray(1, char(titles[k].titleSet)));
        putBytes(data, entry + 7, QByteArray(1, char(titles[k].titleSetTitle)));
        // Fills the row's last four bytes, so that the final row also has its full 12 bytes.
        put32(data, entry + 8, 0);
    }
    return data;
}

// Tests fill this by position, so the order of the fields matters. Leaving video out keeps the
// default 5D00, but an explicit {} in its place makes it empty, and titleSet then leaves zeros at
// 512.
struct TitleSetSpec {
    QByteArray video = QByteArray::fromHex("5D00");
    QList<QByteArray> audio;
    QList<QByteArray> subpictures;
    // Playback time bytes of program chains 1, 2, ...
    QList<QByteArray> programChainTimes;
    // Per title of the set, the program chain of each chapter.
    QList<QList<int>> titleChapters;
};

// Lays out a title set with its chapter table in sector 1 and its program chains in sector 2. The
// chapter table has to stay within 2048 bytes (8, plus 4 per title, plus 4 per chapter), or the
// program chains written afterwards overwrite its end. Audio rows take 8 bytes each from 516, so
// ten fit before the subpicture count at 596.
QByteArray titleSet(const TitleSetSpec& spec)
{
    QByteArray data("DVDVIDEO-VTS");
    put32(data, 200, 1);
    put32(data, 204, 2);
    putBytes(data, 512, spec.video);
    put16(data, 514, quint32(spec.audio.size()));
    for (qsizetype i = 0; i < spec.audio.size(); ++i)
        putBytes(data, 516 + 8 * i, spec.audio[i].leftJustified(8, '\0'));
    put16(data, 596, quint32(spec.subpictures.size()));
    for (qsizetype i = 0; i < spec.subpictures.size(); ++i)
        putBytes(data, 598 + 6 * i, spec.subpictures[i].leftJustified(6, '\0'));
    // Chapter search pointers at sector 1.
    const qsizetype ptt = 2048;
    put16(data, ptt, quint32(spec.titleChapters.size()));
    // Offsets count from the start of the table, and the first chapter list follows the 8-byte
    // header and one 4-byte pointer per title. For the chapters {{1, 1, 2}, {2}, {}} the lists
    // start at 20, 32 and 36.
    qsizetype offset = 8 + 4 * spec.titleChapters.size();
    for (qsizetype t = 0; t < spec.titleChapters.size(); ++t) {
        put32(data, ptt + 8 + 4 * t, quint32(offset));
        for (qsizetype c = 0; c < spec.titleChapters[t].size(); ++c) {
            put16(data, ptt + offset, quint32(spec.titleChapters[t][c]));
            put16(data, ptt + offset + 2, quint32(c + 1));
            offset += 4;
        }
    }
    // The end address names the table's last byte, not the one after it: 35 in the example above.
    // The empty third title therefore points just past the end.
    put32(data, ptt + 4, quint32(offset - 1));
    // Program chains at sector 2, each 236 bytes.
    const qsizetype pgcit = 4096;
    put16(data, pgcit, quint32(spec.programChainTimes.size()));
    for (qsizetype i = 0; i < spec.programChainTimes.size(); ++i) {
        // Offset of the chain from the table's start, behind the header and one 8-byte pointer per
        // chain. With two chains these are 24 and 260, which is 4120 and 4356 in the file. The
        // playback time sits 4 bytes into the chain.
        const quint32 chain = quint32(8 + 8 * spec.programChainTimes.size() + 236 * i);
        put32(data, pgcit + 8 + 8 * i, 0x81000000);
        put32(data, pgcit + 8 + 8 * i + 4, chain);
        putBytes(data, pgcit + chain + 4, spec.programChainTimes[i]);
        // Stretches the chain to its full 236 bytes; otherwise the last one would end right after
        // its time.
        put32(data, pgcit + chain + 232, 0);
    }
    return data;
}

// 00:01:40 and 00:00:50 at 25 frames a second.
const QByteArray hundredSeconds = QByteArray::fromHex("00014040");
const QByteArray fiftySeconds = QByteArray::fromHex("00005040");

// Hours, minutes and seconds are binary-coded decimal; the last byte holds the frame rate in its
// top two bits and the frames, also decimal-coded, in the other six. 01 32 05 59 is 5525 s plus
// 0x59 = 01 011001, 19 frames at 25 a second, so 5525.76. D9 has the same 19 frames with rate bits
// 11, 30000/1001 a second. Rate bits 00 are expected to count at that rate too, and a digit above
// 9 at face value: 0A is ten hours.
TEST(DVDDiscTest, PlaybackTimes)
{
    const struct {
        const char* bytes;
        double seconds;
    } rows[] = {
        {"01320559", 5525.76}, {"013205D9", 5525.0 + 19.0 * 1001.0 / 30000.0},
        {"00000000", 0},       {"00000010", 10 * 1001.0 / 30000.0},
        {"0A000040", 36000},
    };
    for (const auto& row : rows) {
        const auto b = QByteArray::fromHex(row.bytes);
        // char can be signed, so the casts keep a byte such as D9 at 217 instead of a negative
        // number.
        EXPECT_NEAR(IFOParser::playbackTime(quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3])),
                    row.seconds, 1e-9)
            << row.bytes;
    }
}

// The first video byte holds, from the top, two bits each for codec, standard and aspect: 5D is 01
// 01 11 01, MPEG-2, PAL, 16:9. Bits 3 and 2 of the second byte choose the size, so 0C (11) is
// 352×240 for NTSC. An aspect of 01, as in 15, has no name and gives an empty string.
TEST(DVDDiscTest, StreamAttributes)
{
    const struct {
        const char* bytes;
        DVDTitle::VideoStream video;
    } videos[] = {
        {"5D00", {"MPEG-2", "PAL", "720×576", "16:9"}},
        {"410C", {"MPEG-2", "NTSC", "352×240", "4:3"}},
        {"1504", {"MPEG-1", "PAL", "704×576", ""}},
        {"0108", {"MPEG-1", "NTSC", "352×480", "4:3"}},
    };
    for (const auto& row : videos) {
        auto data = titleSet({QByteArray::fromHex(row.bytes), {}, {}, {}, {}});
        EXPECT_EQ(IFOParser::readVideoStream(data), row.video) << row.bytes;
    }
    // The video attributes are the two bytes at 512 and 513, so 513 bytes hold just half of them
    // and no stream comes back.
    EXPECT_FALSE(IFOParser::readVideoStream(titleSet({}).left(513)));

    // An audio row's top three bits name the codec, and the low three bits of its second byte hold
    // the channels less one, so 05 is six. The LPCM and MPEG-1 rows spell "en" but lack the bit in
    // their first byte that says a language is given, so they expect none. Of the subpictures,
    // 6531 is dropped because "1" is no letter, and 6465 because its row starts with 00; 4445 is
    // lowered to "de".
    const auto data = titleSet({QByteArray::fromHex("5D00"),
                                {QByteArray::fromHex("0405454E0003"), QByteArray::fromHex("8004656e0000"),
                                 QByteArray::fromHex("4000656E0004"), QByteArray::fromHex("C0070000")},
                                {QByteArray::fromHex("0100656E"), QByteArray::fromHex("01006531"),
                                 QByteArray::fromHex("00006465"), QByteArray::fromHex("01004445")},
                                {},
                                {}});
    EXPECT_EQ(IFOParser::readAudioStreams(data),
              (QList<DVDTitle::AudioStream>{{"Dolby Digital", 6, "en", true},
                                            {"LPCM", 5, std::nullopt, false},
                                            {"MPEG-1 Audio", 1, std::nullopt, true},
                                            {"DTS", 8, std::nullopt, false}}));
    EXPECT_EQ(IFOParser::readAudioStreams(data)[0].channelDescription(), QStringLiteral("Dolby Digital 5.1"));
    EXPECT_EQ(IFOParser::readSubtitleLanguageCodes(data), QStringList({"en", "de"}));
    // Counts beyond 8 and 32 are capped; streams beyond the data are left out.
    auto many = titleSet({});
    // No rows were written, so the zeros behind the counts are read as rows. Eight audio streams
    // still come back, but zeroed subpictures carry no language and give an empty list. The cut
    // file holds three whole audio rows and 7 of the fourth's 8 bytes, hence three.
    put16(many, 514, 200);
    put16(many, 596, 0xFFFF);
    EXPECT_EQ(IFOParser::readAudioStreams(many).size(), 8);
    EXPECT_EQ(IFOParser::readAudioStreams(many.left(516 + 8 * 3 + 7)).size(), 3);
    EXPECT_TRUE(IFOParser::readSubtitleLanguageCodes(many).isEmpty());
}

TEST(DVDDiscTest, LanguageCodes)
{
    const struct {
        const char* bytes;
        std::optional<QString> code;
    } rows[] = {{"454E", "en"}, {"656e", "en"}, {"0000", {}}, {"6531", {}}, {"C3A9", {}}, {"FF41", {}}};
    // Both bytes must be ASCII letters, which are lowered: C3A9 is "é" in UTF-8, yet neither byte
    // is a letter, and in FF41 the "A" alone is not enough.
    for (const auto& row : rows) {
        const auto b = QByteArray::fromHex(row.bytes);
        EXPECT_EQ(IFOParser::languageCode(quint8(b[0]), quint8(b[1])), row.code) << row.bytes;
    }
}

TEST(DVDDiscTest, TitleDurationsCountEachProgramChainOnce)
{
    // Title 1 has two chapters in chain 1 and one in chain 2: 100 + 50 = 150 seconds, not 250.
    // Title 3 has no chapters but keeps its key with a duration of 0.
    const auto data = titleSet({{}, {}, {}, {hundredSeconds, fiftySeconds}, {{1, 1, 2}, {2}, {}}});
    const auto set = IFOParser::readTitleSet(data);
    EXPECT_EQ(set.durationsInSeconds, (QHash<int, double>{{1, 150.0}, {2, 50.0}, {3, 0.0}}));
    // A broken end address far beyond the data costs nothing and reads what is there.
    auto broken = data;
    put32(broken, 2048 + 4, 0xFFFFFFF0);
    EXPECT_EQ(IFOParser::readTitleSet(broken).durationsInSeconds.value(1), 150.0);

    // Thousands of titles whose chapter lists all span the whole file read no more entries than it holds.
    QByteArray hostile = titleSet({});
    // The pointers of 65535 titles end at byte 264196, inside these 307200 bytes, so writing them
    // does not grow the file. Every other list starts at the table itself and has a next pointer
    // far beyond the data. Bounded just by the file, each of those 32768 lists could hold about
    // 76000 entries, some 2.5 billion together; the expected limit for all titles together is
    // 307200 / 4 = 76800.
    hostile.resize(300 * 1024, '\0');
    put16(hostile, 2048, 0xFFFF);
    put32(hostile, 2048 + 4, 0xFFFFFFFF);
    for (int title = 0; title < 0xFFFF; ++title)
        put32(hostile, 2048 + 8 + 4 * title, title % 2 == 0 ? 0 : 0x7FFFFFF0);
    const auto chains = IFOParser::readTitleProgramChains(hostile);
    qsizetype entries = 0;
    for (const auto& list : chains)
        entries += list.size();
    EXPECT_GT(entries, 0);
    EXPECT_LE(entries, hostile.size() / 4);
}

// Each size sits at the edge of a field. The signature needs 12 bytes, the table pointer 200 and
// the count 2050; below that there is no list at all, while from 2050 on it exists and may be
// empty. A title counts once the first 8 of its 12 bytes are there: title 1 starts at 2056 and
// appears at 2064, title 3 starts at 2080 and appears at 2088.
TEST(DVDDiscTest, TruncatedInformationFiles)
{
    const auto manager = videoManager({{1, 10, 1, 1}, {2, 20, 1, 2}, {1, 30, 2, 1}});
    const struct {
        qsizetype size;
        std::optional<QList<int>> titles;
    } rows[] = {{11, {}},
                {199, {}},
                {2048, {}},
                {2049, {}},
                {2050, QList<int>{}},
                {2063, QList<int>{}},
                {2064, QList<int>{1}},
                {2087, QList<int>{1, 2}},
                {2088, QList<int>{1, 2, 3}}};
    for (const auto& row : rows) {
        const auto entries = IFOParser::readTitleEntries(manager.left(row.size));
        ASSERT_EQ(entries.has_value(), row.titles.has_value()) << row.size;
        if (entries) {
            QList<int> numbers;
            for (const auto& entry : *entries)
                numbers.append(entry.number);
            EXPECT_EQ(numbers, *row.titles) << row.size;
        }
    }
    // A title set cut anywhere gives what is left and never fails.
    const auto set = titleSet({QByteArray::fromHex("5D00"),
                               {QByteArray::fromHex("0405454E")},
                               {QByteArray::fromHex("0100656E")},
                               {hundredSeconds, fiftySeconds},
                               {{1, 2}}});
    // value(1) gives 0 when the title is absent, so the short cuts meet the bound as well. The
    // check after the loop shows that the uncut file does reach 150.
    for (qsizetype size = 0; size <= set.size(); ++size) {
        const auto read = IFOParser::readTitleSet(set.left(size));
        EXPECT_LE(read.durationsInSeconds.value(1), 150.0) << size;
    }
    EXPECT_EQ(IFOParser::readTitleSet(set).durationsInSeconds.value(1), 150.0);
}

TEST(DVDDiscTest, MainFeatureAndExtras)
{
    auto title = [](int number, int titleSet, double seconds, int chapters) {
        DVDTitle t;
        t.number = number;
        t.titleSetNumber = titleSet;
        t.durationInSeconds = seconds;
        t.chapterCount = chapters;
        return t;
    };
    // The durations tie here, so the chapter count decides, and with equal chapters the lower
    // number wins. A title of 30 seconds can still be the main feature when there is no other.
    EXPECT_EQ(DVDDisc::chooseMainFeature({title(1, 2, 7200, 18), title(2, 2, 7200, 20)})->number, 2);
    EXPECT_EQ(DVDDisc::chooseMainFeature({title(1, 2, 7200, 18), title(2, 2, 7200, 18)})->number, 1);
    EXPECT_EQ(DVDDisc::chooseMainFeature({title(1, 1, 30, 1)})->number, 1);
    EXPECT_FALSE(DVDDisc::chooseMainFeature({}));

    const auto main = title(1, 1, 7200, 20);
    // Titles that share a set and a rounded duration count as one. Title 2 rounds to 7200 in set 1
    // like the main feature and is left out; 5 rounds to 120 like 4, while 6 does too but in
    // another set. Title 3 falls below the 60-second minimum although it would round up to it, and
    // 7 meets it exactly.
    const QList<DVDTitle> titles{main,
                                 title(2, 1, 7200.4, 3),
                                 title(3, 1, 59.5, 1),
                                 title(4, 1, 120.4, 1),
                                 title(5, 1, 119.6, 1),
                                 title(6, 2, 119.6, 1),
                                 title(7, 3, 60, 1)};
    QList<int> numbers;
    for (const auto& extra : DVDDisc::chooseExtras(titles, main))
        numbers.append(extra.number);
    EXPECT_EQ(numbers, QList<int>({4, 6, 7}));
    EXPECT_EQ(title(1, 1, 120.5, 1).extrasKey(), QStringLiteral("1/121"));

    QList<DVDTitle> many;
    for (int i = 1; i <= 30; ++i)
        many.append(title(i, i, 600, 1));
    // All thirty have their own set and so are distinct; the result stops at 20.
    EXPECT_EQ(DVDDisc::chooseExtras(many, std::nullopt).size(), 20);
}

TEST(DVDDiscTest, FilesAreFoundIgnoringCaseAndBackupsStandIn)
{
    Testing::TemporaryFolder folder;
    folder.write(QStringLiteral("lower/VIDEO_TS/video_ts.ifo"), "DVDVIDEO-VMG");
    folder.write(QStringLiteral("backup/VIDEO_TS/VIDEO_TS.BUP"), videoManager({}));
    // The lower-case file holds nothing but its signature. That is enough to be found, but not to
    // be read, as the last checks show. A folder with just the backup is the reverse: not
    // recognised here, yet readable as a disc with no titles.
    EXPECT_TRUE(DVDDisc::containsVideoTS(folder.filePath(QStringLiteral("lower"))));
    EXPECT_FALSE(DVDDisc::containsVideoTS(folder.filePath(QStringLiteral("backup"))));
    const auto backupOnly = DVDDisc::read(folder.filePath(QStringLiteral("backup")));
    ASSERT_TRUE(backupOnly);
    EXPECT_EQ(*backupOnly, (DVDDisc{0, std::nullopt, {}}));
    EXPECT_FALSE(DVDDisc::read(folder.filePath(QStringLiteral("lower"))));
    EXPECT_FALSE(DVDDisc::read(folder.filePath(QStringLiteral("missing"))));
}

TEST(DVDDiscTest, ADamagedFileFallsBackToItsBackup)
{
    Testing::TemporaryFolder folder;
    const auto titles = videoManager({{1, 12, 7, 1}, {1, 4, 12, 1}, {1, 2, 3, 1}, {1, 8, 9, 1}});
    // Overwrites the first seven bytes and keeps the length and all tables, so the signature is
    // what tells the damaged file from its backup.
    folder.write(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"), "DAMAGED" + titles.mid(7));
    folder.write(QStringLiteral("VIDEO_TS/VIDEO_TS.BUP"), titles);
    // A title set with one title whose chapters all lie in program chain 1, so its duration is the
    // given time however many chapters there are. The parentheses in QList<int>(chapters, 1) make
    // that many ones; braces would make a list of two numbers.
    auto set = [](QByteArray time, int chapters) {
        return titleSet({QByteArray::fromHex("5D00"),
                         {QByteArray::fromHex("0405454E")},
                         {},
                         {time},
                         {QList<int>(chapters, 1)}});
    };
    // Title set 7 only in its backup, 12 in its IFO, 3 damaged in both, 9 a truncated IFO that is still used.
    folder.write(QStringLiteral("VIDEO_TS/VTS_07_0.BUP"), set(QByteArray::fromHex("01320559"), 12));
    // The two copies differ in length so that the result shows which was read: 100 seconds means
    // the IFO was preferred.
    folder.write(QStringLiteral("VIDEO_TS/VTS_12_0.IFO"), set(hundredSeconds, 4));
    folder.write(QStringLiteral("VIDEO_TS/VTS_12_0.BUP"), set(fiftySeconds, 4));
    folder.write(QStringLiteral("VIDEO_TS/VTS_03_0.IFO"), "DVDVIDEO-VMG");
    folder.write(QStringLiteral("VIDEO_TS/VTS_03_0.BUP"), "");
    // 600 bytes keep the signature and the video attributes at 512 but end before the tables at
    // 2048. Because the IFO still counts as usable, the 50 seconds in its complete backup are not
    // taken, and title 4 has a duration of 0.
    folder.write(QStringLiteral("VIDEO_TS/VTS_09_0.IFO"), set(fiftySeconds, 8).left(600));
    folder.write(QStringLiteral("VIDEO_TS/VTS_09_0.BUP"), set(fiftySeconds, 8));
    const auto disc = DVDDisc::read(folder.path());
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->titleCount, 4);
    ASSERT_TRUE(disc->mainFeature);
    EXPECT_EQ(disc->mainFeature->number, 1);
    EXPECT_EQ(disc->mainFeature->titleSetNumber, 7);
    EXPECT_NEAR(disc->mainFeature->durationInSeconds, 5525.76, 1e-9);
    EXPECT_EQ(disc->mainFeature->video->summary(), QStringLiteral("MPEG-2 720×576 PAL 16:9"));
    ASSERT_EQ(disc->extras.size(), 1);
    EXPECT_EQ(disc->extras[0].number, 2);
    EXPECT_EQ(disc->extras[0].durationInSeconds, 100.0);
    const auto read = *DVDDisc::readTitles(folder.path());
    // The damaged set leaves its title without facts; the truncated one keeps its video but has no times.
    EXPECT_EQ(read[2].durationInSeconds, 0);
    EXPECT_FALSE(read[2].video);
    // The chapter count comes from the title list in VIDEO_TS, so it survives the loss of the
    // title set.
    EXPECT_EQ(read[2].chapterCount, 2);
    EXPECT_EQ(read[3].durationInSeconds, 0);
    EXPECT_TRUE(read[3].video);
}

// What lsdvd says of each title, from its XML (which does not escape "&").
struct ListedTitle {
    int number = 0;
    double seconds = 0;
    int chapters = 0;
    int titleSet = 0;
    QString video;
    QStringList audioLanguages;
};

// Follows the XML with a stack of open element names, so a value is recognised by its whole path.
// Each track start appends a title, and everything up to the track's end goes into the last one.
QList<ListedTitle> lsdvdTitles(const QString& root)
{
    QByteArray xml = Testing::runProgram(QStringLiteral("lsdvd"), {"-Ox", "-a", "-c", "-v", root});
    xml.replace("&", "&amp;");
    // An XML declaration must be the very first thing in a document, so whatever is printed ahead
    // of it is cut off.
    xml = xml.mid(xml.indexOf("<?xml"));
    QXmlStreamReader reader(xml);
    QList<ListedTitle> titles;
    QStringList path;
    QString format, aspect, width, height;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path.append(reader.name().toString());
            if (path == QStringList({"lsdvd", "track"}))
                titles.append(ListedTitle{});
            else if (path.size() == 3 && path[1] == QLatin1String("track") &&
                     path[2] == QLatin1String("chapter"))
                ++titles.last().chapters;
        } else if (token == QXmlStreamReader::EndElement) {
            // The size, standard and aspect arrive as separate elements in whatever order, so they
            // are joined once the track closes, in the form that summary() uses after the codec.
            // The path is compared before its last name is removed.
            if (path == QStringList({"lsdvd", "track"}))
                titles.last().video = QStringLiteral("%1×%2 %3 %4").arg(width, height, format, aspect);
            path.removeLast();
        } else if (token == QXmlStreamReader::Characters && path.size() >= 3 &&
                   path[1] == QLatin1String("track")) {
            const auto text = reader.text().toString();
            auto& title = titles.last();
            // Drops the leading "lsdvd/track", so a language arrives as "audio/langcode" and a
            // length as "length". White space between nested elements yields names such as
            // "audio", which match none of the branches.
            const auto field = path.join(u'/').section(u'/', 2);
            if (field == QLatin1String("ix"))
                title.number = text.toInt();
            else if (field == QLatin1String("length"))
                title.seconds = text.toDouble();
            else if (field == QLatin1String("vts"))
                title.titleSet = text.toInt();
            else if (field == QLatin1String("format"))
                format = text;
            else if (field == QLatin1String("aspect"))
                aspect = QString(text).replace(u'/', u':');
            else if (field == QLatin1String("width"))
                width = text;
            else if (field == QLatin1String("height"))
                height = text;
            else if (field == QLatin1String("audio/langcode"))
                title.audioLanguages.append(text);
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return titles;
}

TEST(DVDDiscTest, ARealDiscReadsAsLsdvdReadsIt)
{
    for (const char* program : {"ffmpeg", "dvdauthor", "lsdvd"}) {
        if (!Testing::hasProgram(QString::fromLatin1(program)))
            GTEST_SKIP() << program << " is not installed";
    }
    Testing::TemporaryFolder folder;
    int exitCode = -1;
    Testing::runProgram(QStringLiteral("sh"), {QStringLiteral(PALLESK_MAKE_DVD_FIXTURE), folder.path()},
                        &exitCode);
    ASSERT_EQ(exitCode, 0);
    const auto listed = lsdvdTitles(folder.path());
    const auto titles = DVDDisc::readTitles(folder.path());
    ASSERT_TRUE(titles);
    ASSERT_EQ(listed.size(), 2);
    ASSERT_EQ(titles->size(), listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const auto& expected = listed[i];
        const auto& ours = titles->at(i);
        SCOPED_TRACE(expected.number);
        EXPECT_EQ(ours.number, expected.number);
        // Allows a difference of one frame at 25 frames a second, 0.04 seconds.
        EXPECT_NEAR(ours.durationInSeconds, expected.seconds, 1.0 / 25);
        EXPECT_EQ(ours.chapterCount, expected.chapters);
        EXPECT_EQ(ours.titleSetNumber, expected.titleSet);
        ASSERT_TRUE(ours.video);
        EXPECT_EQ(ours.video->summary(), QStringLiteral("MPEG-2 ") + expected.video);
        QStringList languages;
        // A stream without a language adds an empty string, so the lists keep one entry per stream
        // and stay aligned.
        for (const auto& stream : ours.audioStreams)
            languages.append(stream.languageCode.value_or(QString()));
        EXPECT_EQ(languages, expected.audioLanguages);
    }
    // Both titles are too short to be extras; the longer is the main feature.
    const auto disc = DVDDisc::read(folder.path());
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->titleCount, 2);
    // An absent main feature compares unequal to a title, so this also checks that there is one.
    EXPECT_EQ(disc->mainFeature, titles->first());
    EXPECT_TRUE(disc->extras.isEmpty());
}

} // namespace
} // namespace Pallesk
