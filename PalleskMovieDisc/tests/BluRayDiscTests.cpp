/*
 * Checks how Blu-ray folders are read, from single playlist files and stream attributes to the
 * choice of main feature, extras and disc metadata. Most tests write a small disc into a temporary
 * folder with BluRayFolderWriter, or build playlist bytes in memory, and compare what the readers
 * return. The choice of main feature and extras is also tested on hand-made playlists without
 * files. One test compares the results with the program bd_list_titles and is skipped where that
 * is not installed. The last reads a whole sample disc from start to end.
 */
#include "BluRayDisc.h"
#include "BluRayDiscMetadata.h"
#include "BluRayFolderWriter.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace Pallesk {
namespace {

using Testing::BluRayFolderWriter;
using Playlist = BluRayFolderWriter::Playlist;

// Decimal, not 2^30. The tests depend just on how the sizes compare with each other.
constexpr qint64 gigabyte = 1000LL * 1000 * 1000;

// Each number in marks is the type of one mark. Those of type 1 count as chapters, as the tests
// below show.
Playlist playlist(QList<BluRayFolderWriter::PlayItem> items, QList<quint8> marks = {})
{
    return {std::move(items), std::move(marks)};
}

// A feature's first play item: HEVC 2160p HDR10, two audio languages, three subtitles.
BluRayFolderWriter::PlayItem featureItem(const QString& clip, double seconds, int angles = 1)
{
    auto item = BluRayFolderWriter::item(clip, seconds);
    item.angles = angles;
    item.video = {BluRayFolderWriter::video(0x24, 8, 1)};
    item.audio = {BluRayFolderWriter::audio(0x83, "eng"), BluRayFolderWriter::audio(0x81, "fra")};
    // English is listed twice on purpose: the reader has to keep both entries instead of merging
    // equal languages.
    item.subtitles = {BluRayFolderWriter::subtitle("eng"), BluRayFolderWriter::subtitle("deu"),
                      BluRayFolderWriter::subtitle("eng")};
    return item;
}

// A failed parse is recorded as a test failure and replaced by an empty playlist, so the caller
// can go on without dereferencing nothing.
BluRayPlaylist parsed(const Playlist& source, const QString& name = QStringLiteral("00001"))
{
    const auto result = BluRayPlaylist::parse(BluRayFolderWriter::mpls(source), name);
    EXPECT_TRUE(result);
    return result.value_or(BluRayPlaylist{});
}

TEST(BluRayDiscTest, TheIndexFileDecidesWhetherThereIsADisc)
{
    Testing::TemporaryFolder folder;
    EXPECT_FALSE(BluRayDisc::read(folder.path(), {}));
    // Seven bytes, one fewer than the shortest index accepted below.
    folder.write(QStringLiteral("BDMV/index.bdmv"), "INDX030");
    EXPECT_FALSE(BluRayDisc::read(folder.path(), {}));
    // A FIFO where the index belongs is not waited on.
    ASSERT_EQ(::unlink(qPrintable(folder.filePath(QStringLiteral("BDMV/index.bdmv")))), 0);
    ASSERT_EQ(::mkfifo(qPrintable(folder.filePath(QStringLiteral("BDMV/index.bdmv"))), 0600), 0);
    EXPECT_FALSE(BluRayDisc::read(folder.path(), {}));

    // The version digits in characters five to eight decide about Ultra HD: 0300 sets it, 0200 and
    // 0100 do not. The last row shows that the first four letters are not compared and that
    // further content does no harm.
    const struct {
        const char* index;
        bool ultraHD;
    } rows[] = {{"INDX0300", true}, {"INDX0200", false}, {"INDX0100", false}, {"XXXX0300 and more", true}};
    for (const auto& row : rows) {
        Testing::TemporaryFolder disc;
        disc.write(QStringLiteral("BDMV/index.bdmv"), row.index);
        const auto read = BluRayDisc::read(disc.path(), {});
        ASSERT_TRUE(read) << row.index;
        // With nothing but an index on the disc the other fields have to be empty. A missing
        // playlist or metadata folder is not a reason to refuse the disc.
        EXPECT_EQ(*read, (BluRayDisc{std::nullopt, row.ultraHD, {}, std::nullopt, {}})) << row.index;
    }
}

// The order is that of the text, not of the numbers: "1" comes after "01000" because '0' sorts
// before '1'. The extension may be in capitals, but "00002.mpls.bak" does not count as a playlist.
TEST(BluRayDiscTest, PlaylistFilesAreReadInPlainNameOrder)
{
    Testing::TemporaryFolder folder;
    BluRayFolderWriter disc(folder.path());
    const auto one = playlist({BluRayFolderWriter::item(QStringLiteral("00001"), 10)});
    for (const char* name :
         {"1.mpls", "00800.mpls", "00010.mpls", "01000.mpls", "00001.MPLS", "00002.mpls.bak"})
        disc.writePlaylist(QString::fromLatin1(name), one);
    // This file and the next have a valid name but unusable content, one with a changed signature,
    // one with hardly more than a header. They have to drop out without ending the listing.
    disc.writeFile(QStringLiteral("PLAYLIST/00003.mpls"), "XPLS" + BluRayFolderWriter::mpls(one).mid(4));
    disc.writeFile(QStringLiteral("PLAYLIST/00004.mpls"), "MPLS0200\0\0\0\0");
    QStringList names;
    for (const auto& read : BluRayDisc::readPlaylists(folder.filePath(QStringLiteral("BDMV/PLAYLIST"))))
        names.append(read.name);
    EXPECT_EQ(names, QStringList({"00001", "00010", "00800", "01000", "1"}));
    // A missing folder is treated like an empty one.
    EXPECT_TRUE(BluRayDisc::readPlaylists(folder.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(BluRayDiscTest, PlayItemsGiveDurationClipsAndTheFirstItemsStreams)
{
    auto second = BluRayFolderWriter::item(QStringLiteral("00002"), 1800);
    // Japanese occurs in the second item alone, so it would show up below if streams were
    // collected from more than the first.
    second.audio = {BluRayFolderWriter::audio(0x81, "jpn")};
    // The lengths add up, 3600 + 1800 = 5400 seconds. Of the marks 1, 2, 1 the middle one is no
    // chapter, which leaves two.
    const auto read = parsed(playlist({featureItem(QStringLiteral("00001"), 3600), second}, {1, 2, 1}));
    EXPECT_DOUBLE_EQ(read.durationInSeconds, 5400);
    EXPECT_EQ(read.chapterCount, 2);
    EXPECT_EQ(read.clipIDs, QStringList({"00001", "00002"}));
    ASSERT_EQ(read.videoStreams.size(), 1);
    EXPECT_EQ(read.videoStreams[0].summary(), QStringLiteral("HEVC 2160p HDR10"));
    EXPECT_EQ(read.audioStreams,
              (QList<BluRayPlaylist::AudioStream>{{"Dolby TrueHD", "eng"}, {"Dolby Digital", "fra"}}));
    EXPECT_EQ(read.subtitleLanguageCodes, QStringList({"eng", "deu", "eng"}));

    // The stream table of a multi-angle item lies after its angle entries.
    const auto angles = parsed(playlist({featureItem(QStringLiteral("00001"), 60, 3)}));
    EXPECT_EQ(angles.audioStreams.size(), 2);
    EXPECT_EQ(angles.subtitleLanguageCodes.size(), 3);

    // No play items: no duration or streams, but the chapters still count.
    const auto empty = parsed(playlist({}, {1, 1}));
    EXPECT_EQ(empty.durationInSeconds, 0);
    EXPECT_TRUE(empty.clipIDs.isEmpty() && empty.videoStreams.isEmpty());
    EXPECT_EQ(empty.chapterCount, 2);
}

// Covers a damaged play item, first inside a playlist with a good one and then as the sole item of
// a playlist on a disc.
TEST(BluRayDiscTest, AnItemEndingBeforeItStartsCountsNothing)
{
    auto wrapped = BluRayFolderWriter::item(QStringLiteral("00002"), 0);
    // Times are in ticks of 45,000 per second, so this item starts at 100 seconds and ends at 40.
    // Plain subtraction would take 60 seconds off the total, or add a huge number if done
    // unsigned. The item has to add 0, while its clip is still listed.
    wrapped.inTime = 45000 * 100;
    wrapped.outTime = 45000 * 40;
    const auto read = parsed(playlist({BluRayFolderWriter::item(QStringLiteral("00001"), 600), wrapped}));
    EXPECT_DOUBLE_EQ(read.durationInSeconds, 600);
    EXPECT_EQ(read.clipIDs.size(), 2);

    // On a disc without stream sizes the longest playlist is the main feature: a damaged one, counted at
    // nothing, is neither that nor an extra.
    Testing::TemporaryFolder folder;
    BluRayFolderWriter disc(folder.path());
    // Without the index the folder would not be read as a disc at all.
    disc.writeIndex();
    disc.writePlaylist(QStringLiteral("00001.mpls"),
                       playlist({BluRayFolderWriter::item(QStringLiteral("00001"), 600)}));
    disc.writePlaylist(QStringLiteral("00002.mpls"), playlist({wrapped}));
    const auto onDisc = BluRayDisc::read(folder.path(), {});
    // Both parts are needed before the lines below may dereference the disc and its main feature.
    ASSERT_TRUE(onDisc && onDisc->mainFeature);
    EXPECT_EQ(onDisc->mainFeature->name, QStringLiteral("00001"));
    EXPECT_TRUE(onDisc->extras.isEmpty());
}

TEST(BluRayDiscTest, VideoStreamAttributes)
{
    // The first two rows differ in the last byte alone, 40 against 00, and that makes HDR10+ out
    // of HDR10; the third shows that a missing last byte reads like 00. In the fourth row the 40
    // is still there, but the third byte gives Dolby Vision instead. The remaining rows run out of
    // attributes or use unlisted values: the parts that cannot be told stay unset, and an unknown
    // coding type is called "Video".
    const struct {
        quint8 codingType;
        QByteArray attributes;
        BluRayPlaylist::VideoStream expected;
    } rows[] = {
        {0x24, QByteArray::fromHex("24811240"), {"HEVC", "2160p", "HDR10+"}},
        {0x24, QByteArray::fromHex("24811200"), {"HEVC", "2160p", "HDR10"}},
        {0x24, QByteArray::fromHex("248112"), {"HEVC", "2160p", "HDR10"}},
        {0x24, QByteArray::fromHex("24812240"), {"HEVC", "2160p", "Dolby Vision"}},
        {0x1B, QByteArray::fromHex("1B61"), {"H.264", "1080p", std::nullopt}},
        {0xEA, QByteArray::fromHex("EA91"), {"VC-1", std::nullopt, std::nullopt}},
        {0x99, QByteArray::fromHex("99"), {"Video", std::nullopt, std::nullopt}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BluRayPlaylist::makeVideoStream(row.codingType, row.attributes), row.expected)
            << row.attributes.toHex().constData();
}

TEST(BluRayDiscTest, AShortRecordEndsItsListAndTheNextListReadsOn)
{
    auto item = BluRayFolderWriter::item(QStringLiteral("00001"), 100);
    // The middle record has three bytes, an attribute byte and "en", so its language code lacks a
    // letter. The literal is split behind \x61 because the compiler would otherwise take the "e"
    // as another hex digit. The first record has an unlisted coding type and is expected under the
    // general name "Audio".
    item.audio = {BluRayFolderWriter::audio(0x99, "eng"),
                  {0x81, QByteArray("\x61"
                                    "en",
                                    3)},
                  BluRayFolderWriter::audio(0x81, "fra")};
    // Three subtitle records are announced. The French audio record left over from the list before
    // uses up the first turn, so "jpn" and "kor" take the other two and "spa" is not reached.
    item.subtitles = {BluRayFolderWriter::subtitle("jpn", 0x92), BluRayFolderWriter::subtitle("kor", 0x91),
                      BluRayFolderWriter::subtitle("spa")};
    const auto read = parsed(playlist({item}));
    // The short record ended the audio list; the three subtitle records read are the third audio record (no
    // graphics stream), the text subtitle (not listed) and the interactive graphics one.
    EXPECT_EQ(read.audioStreams, (QList<BluRayPlaylist::AudioStream>{{"Audio", "eng"}}));
    EXPECT_EQ(read.subtitleLanguageCodes, QStringList{"kor"});
}

// Cuts one valid file at chosen places and then at each length, to show which parts are needed for
// a result and which may be missing.
TEST(BluRayDiscTest, TruncatedPlaylistFiles)
{
    const auto whole = BluRayFolderWriter::mpls(playlist(
        {featureItem(QStringLiteral("00001"), 3600), BluRayFolderWriter::item(QStringLiteral("00002"), 60)},
        {1, 1, 1}));
    // The uncut result is the measure for the cuts below. It is dereferenced unchecked, so the
    // whole file has to parse.
    const auto full = *BluRayPlaylist::parse(whole, QStringLiteral("x"));
    // Puts the start of the marks section together from two bytes, high byte first: 0x01 and 0x2C
    // would give 300.
    const qsizetype markStart = qsizetype(quint8(whole[14])) << 8 | quint8(whole[15]);
    // Cut inside the header or the PlayList section: no playlist; inside the marks: fewer chapters.
    const struct {
        qsizetype size;
        // None means that parsing has to fail. The marks begin 6 bytes into their section and take
        // 14 bytes each, so they start at 6, 20 and 34. A mark counts as soon as its second byte,
        // the type, is there, hence the steps at sizes 8, 22 and 36, while 35 still gives 2.
        std::optional<int> chapters;
    } rows[] = {{0, {}},
                {11, {}},
                {15, {}},
                {16, {}},
                {60, {}},
                {markStart - 1, {}},
                {markStart, 0},
                {markStart + 5, 0},
                {markStart + 6, 0},
                {markStart + 7, 0},
                {markStart + 8, 1},
                {markStart + 22, 2},
                {markStart + 35, 2},
                {markStart + 36, 3}};
    for (const auto& row : rows) {
        const auto read = BluRayPlaylist::parse(whole.left(row.size), QStringLiteral("x"));
        ASSERT_EQ(read.has_value(), row.chapters.has_value()) << row.size;
        if (read) {
            EXPECT_EQ(read->chapterCount, *row.chapters) << row.size;
            // A cut inside the marks must not touch what was read from the play items before them.
            EXPECT_EQ(read->durationInSeconds, full.durationInSeconds);
        }
    }
    // Every other cut gives a playlist or none, never a fault; a stream table cut short only shortens it.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        if (const auto read = BluRayPlaylist::parse(whole.left(size), QStringLiteral("x"))) {
            EXPECT_LE(read->audioStreams.size(), full.audioStreams.size());
            // A cut through the play items has to give no playlist rather than one with fewer
            // clips, because a shortened clip list would pass for a different title.
            EXPECT_EQ(read->clipIDs, full.clipIDs);
        }
    }
}

TEST(BluRayDiscTest, TheMainFeatureReferencesTheMostStreamBytes)
{
    // The name is made from the clip IDs, so a result can be recognized by its name.
    auto clips = [](QStringList ids, double seconds) {
        BluRayPlaylist playlist;
        playlist.name = ids.join(u'+');
        playlist.clipIDs = std::move(ids);
        playlist.durationInSeconds = seconds;
        return playlist;
    };
    const QHash<QString, qint64> sizes{
        {"00001", 12 * gigabyte}, {"00002", 8 * gigabyte}, {"00003", 25 * gigabyte}};
    // The clips of a add up to 12 + 8 = 20 GB against 25 GB for b. So b has to win although it is
    // 600 seconds shorter: bytes come before length.
    const auto a = clips({"00001", "00002"}, 6000);
    const auto b = clips({"00003"}, 5400);
    EXPECT_EQ(BluRayDisc::chooseMainFeature({a, b}, sizes)->name, b.name);
    // A clip played twice weighs once.
    EXPECT_EQ(
        BluRayDisc::chooseMainFeature({b, clips({"00001", "00001", "00002", "00002"}, 9000)}, sizes)->name,
        b.name);
    // With equal bytes the longer playlist wins, and with equal length too the one listed first.
    const QHash<QString, qint64> equal{{"00001", 10}, {"00002", 10}};
    EXPECT_EQ(BluRayDisc::chooseMainFeature({clips({"00001"}, 100), clips({"00002"}, 200)}, equal)->name,
              QStringLiteral("00002"));
    EXPECT_EQ(BluRayDisc::chooseMainFeature({clips({"00001"}, 100), clips({"00002"}, 100)}, equal)->name,
              QStringLiteral("00001"));
    // Without stream sizes the longest wins, the first of equally long ones.
    EXPECT_EQ(BluRayDisc::chooseMainFeature(
                  {clips({"00001"}, 50), clips({"00002"}, 59.9), clips({"00003"}, 59.9)}, {})
                  ->name,
              QStringLiteral("00002"));
    // Without playlists there is no main feature, whatever sizes are known.
    EXPECT_FALSE(BluRayDisc::chooseMainFeature({}, sizes));
}

TEST(BluRayDiscTest, ExtrasAreLongDistinctClipListsUpToTwenty)
{
    auto clips = [](QString name, QStringList ids, double seconds) {
        BluRayPlaylist playlist;
        playlist.name = std::move(name);
        playlist.clipIDs = std::move(ids);
        playlist.durationInSeconds = seconds;
        return playlist;
    };
    const auto main = clips("main", {"00009"}, 7000);
    // Just c, d and h may remain. The playlist a is below 60 seconds, while h with exactly 60 is
    // long enough. b plays a clip twice, e repeats the clip list of c even though it is longer,
    // and f has the clips of the main feature. d stays because the same clips in another order
    // make a different list. g has no valid length, and a comparison with NaN is false.
    const QList<BluRayPlaylist> playlists{
        clips("a", {"00001"}, 59.9),         clips("b", {"00001", "00002", "00001"}, 300),
        clips("c", {"00001", "00002"}, 300), clips("d", {"00002", "00001"}, 300),
        clips("e", {"00001", "00002"}, 400), clips("f", {"00009"}, 7000),
        clips("g", {"00005"}, std::nan("")), clips("h", {"00006"}, 60)};
    QStringList names;
    for (const auto& extra : BluRayDisc::chooseExtras(playlists, main))
        names.append(extra.name);
    EXPECT_EQ(names, QStringList({"c", "d", "h"}));

    QList<BluRayPlaylist> many;
    for (int i = 0; i < 25; ++i)
        many.append(clips(QString::number(i), {QString::number(i)}, 120));
    // All 25 have different clips and sufficient length, and there is no main feature to leave
    // out, so the limit alone decides. The first 20 are kept in their order, which makes "19" the
    // last.
    const auto extras = BluRayDisc::chooseExtras(many, std::nullopt);
    ASSERT_EQ(extras.size(), 20);
    EXPECT_EQ(extras.last().name, QStringLiteral("19"));
}

// Title and links go in as they are, without escaping. Callers can therefore pass markup and
// entities, but have to write a plain ampersand as &amp; themselves.
QByteArray metadataXml(const QByteArray& title, const QList<QByteArray>& thumbnails)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<disclib xmlns=\"urn:BDA:bdmv;disclib\" xmlns:di=\"urn:BDA:bdmv;discinfo\">"
                     "<di:discinfo><di:title><di:name>" +
                     title + "</di:name></di:title>";
    for (const auto& href : thumbnails)
        xml += "<di:thumbnail href=\"" + href + "\"/>";
    return xml + "</di:discinfo></disclib>";
}

TEST(BluRayDiscTest, MetadataInThePreferredLanguage)
{
    // The order of the codes decides, not that of the files. With "spa" alone nothing matches and
    // the English file is taken, although it was neither asked for nor listed first. In the last
    // row the capitals in "BDMT_" and ".XML" keep both files from being recognized, so there is no
    // title.
    const struct {
        QStringList files;
        QStringList codes;
        const char* chosen;
    } rows[] = {
        {{"bdmt_eng.xml", "bdmt_fra.xml"}, {"deu", "eng"}, "eng"},
        {{"bdmt_eng.xml", "bdmt_fra.xml"}, {"fra", "eng"}, "fra"},
        {{"bdmt_fra.xml", "bdmt_eng.xml"}, {"spa"}, "eng"},
        {{"bdmt_ger.xml", "bdmt_eng.xml"}, {"deu", "ger", "eng"}, "ger"},
        {{"BDMT_fra.xml", "bdmt_fra.XML", "notes.xml"}, {"fra"}, nullptr},
    };
    for (const auto& row : rows) {
        Testing::TemporaryFolder folder;
        // Characters 5 to 7 of the file name, "eng" in "bdmt_eng.xml", become the title, so the
        // title read back tells which file was chosen.
        for (const auto& file : row.files)
            folder.write(QStringLiteral("BDMV/META/DL/") + file, metadataXml(file.mid(5, 3).toUtf8(), {}));
        const auto read = BluRayDiscMetadata::read(folder.path(), row.codes);
        EXPECT_EQ(read.title,
                  row.chosen ? std::optional<QString>(QString::fromLatin1(row.chosen)) : std::nullopt)
            << row.files.join(u' ').toStdString();
    }
}

TEST(BluRayDiscTest, MetadataTitleAndDocumentFaults)
{
    // Blanks around a title are removed, and a title of blanks alone gives an empty text rather
    // than none. Markup inside the name is dropped while its text stays. A name counts just inside
    // a title element, under any namespace prefix, and the first one wins. The last three rows, a
    // wrongly closed element, a document type with an entity, and empty input, have to fail as a
    // whole.
    const struct {
        QByteArray xml;
        std::optional<QString> title;
        bool parses;
    } rows[] = {
        {metadataXml("  Ein Film\n", {}), QStringLiteral("Ein Film"), true},
        {metadataXml(" \n\t", {}), QString(), true},
        {metadataXml("A &amp; B <b>bold</b>", {}), QStringLiteral("A & B bold"), true},
        {"<disclib><title><other>x</other></title><name>n</name></disclib>", std::nullopt, true},
        {"<a:title xmlns:a=\"urn:x\"><a:name>First</a:name><a:name>Second</a:name></a:title>",
         QStringLiteral("First"), true},
        {"<disclib><title><name>x</name></disclib>", std::nullopt, false},
        {"<!DOCTYPE d [<!ENTITY e \"boom\">]><d><title><name>&e;</name></title></d>", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& row : rows) {
        const auto metadata = BluRayDiscMetadata::parse(row.xml);
        ASSERT_EQ(metadata.has_value(), row.parses) << row.xml.constData();
        // A document can be well formed and still have no title, which is why parsing and title
        // are checked separately.
        if (metadata) {
            EXPECT_EQ(metadata->title, row.title) << row.xml.constData();
        }
    }
}

TEST(BluRayDiscTest, ThumbnailsAreTheDiscsOwnPicturesLargestFirst)
{
    // Sets up pictures of 100 and 900 bytes in the DL folder and a larger one outside it. Were the
    // outer picture accepted by any of its three routes, a climbing path, an absolute path or a
    // link, its 5000 bytes would put it first.
    Testing::TemporaryFolder folder;
    const QString dl = folder.makeFolder(QStringLiteral("BDMV/META/DL"));
    folder.write(QStringLiteral("BDMV/META/DL/small.jpg"), QByteArray(100, 'x'));
    folder.write(QStringLiteral("BDMV/META/DL/pictures/large.jpg"), QByteArray(900, 'x'));
    folder.write(QStringLiteral("BDMV/META/DL/same.jpg"), QByteArray(100, 'x'));
    const QString outside = folder.write(QStringLiteral("secret.jpg"), QByteArray(5000, 'x'));
    ASSERT_EQ(::symlink(qPrintable(outside), qPrintable(dl + QStringLiteral("/link.jpg"))), 0);
    // This link stays within the DL folder, so it is accepted and appears under the path it leads
    // to.
    ASSERT_EQ(::symlink("pictures/large.jpg", qPrintable(dl + QStringLiteral("/inside.jpg"))), 0);
    folder.write(QStringLiteral("BDMV/META/DL/bdmt_eng.xml"),
                 metadataXml("Film", {"small.jpg", "missing.jpg", "pictures/large.jpg", "../../../secret.jpg",
                                      "pictures/../small.jpg", outside.toUtf8(), "link.jpg", "same.jpg",
                                      "inside.jpg", "pictures"}));
    const auto read = BluRayDiscMetadata::read(folder.path(), {"eng"});
    // The expected paths need the resolved folder, because the temporary folder may itself lie
    // behind a link.
    const QString resolvedDL = QDir(dl).canonicalPath();
    EXPECT_EQ(read.title, QStringLiteral("Film"));
    // The large picture appears twice, directly and through inside.jpg, so equal results are not
    // merged. It follows that "pictures/../small.jpg" was refused, or small.jpg would be there
    // twice as well. Pictures of equal size keep the order of the document: small.jpg before
    // same.jpg. The missing file and the folder "pictures" drop out.
    EXPECT_EQ(read.artworkPaths,
              QStringList({resolvedDL + "/pictures/large.jpg", resolvedDL + "/pictures/large.jpg",
                           resolvedDL + "/small.jpg", resolvedDL + "/same.jpg"}));

    // A disc whose DL folder is a link to a folder of this computer shows none of its pictures.
    Testing::TemporaryFolder linked;
    linked.makeFolder(QStringLiteral("BDMV/META"));
    ASSERT_EQ(::symlink(qPrintable(dl), qPrintable(linked.filePath(QStringLiteral("BDMV/META/DL")))), 0);
    const auto throughLink = BluRayDiscMetadata::read(linked.path(), {"eng"});
    // The title is still read through the link; just the pictures are held back.
    EXPECT_EQ(throughLink.title, QStringLiteral("Film"));
    EXPECT_TRUE(throughLink.artworkPaths.isEmpty());
}

// What bd_list_titles -a -l says of one playlist.
struct ListedTitle {
    QString playlist;
    int seconds = 0;
    int chapters = 0;
    int clips = 0;
    int videoStreams = 0;
    int audioStreams = 0;
    QStringList audioLanguages;
    QStringList subtitleLanguages;
    friend bool operator==(const ListedTitle&, const ListedTitle&) = default;
};

// GoogleTest finds this function by its name and argument type and uses it to show readable titles
// when a comparison fails.
void PrintTo(const ListedTitle& title, std::ostream* out)
{
    *out << title.playlist.toStdString() << " " << title.seconds << "s chapters " << title.chapters
         << " clips " << title.clips << " V" << title.videoStreams << " A" << title.audioStreams << " ["
         << title.audioLanguages.join(u' ').toStdString() << "] ["
         << title.subtitleLanguages.join(u' ').toStdString() << "]";
}

// Turns the program's text output into titles. A line with a duration opens a new title, and the
// language lines behind it belong to the title opened last. Other lines are ignored.
QList<ListedTitle> listedTitles(const QString& root)
{
    const auto output =
        QString::fromUtf8(Testing::runProgram(QStringLiteral("bd_list_titles"), {"-a", "-l", root}));
    static const QRegularExpression titleLine(QStringLiteral(
        R"(duration:\s*(\d+):(\d+):(\d+)\s+chapters:\s*(\d+)\s+angles:\s*\d+\s+clips:\s*(\d+)\s+\(playlist:\s*(\S+)\.mpls\)\s+V:(\d+)\s+A:(\d+))"));
    QList<ListedTitle> titles;
    for (const auto& line : output.split(u'\n')) {
        if (const auto match = titleLine.match(line); match.hasMatch()) {
            // Hours, minutes and seconds become one number: 01:32:05 gives 3600 + 1920 + 5 = 5525.
            // The playlist name is the sixth group of the pattern but the first field of the
            // struct.
            titles.append({match.captured(6),
                           match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 +
                               match.captured(3).toInt(),
                           match.captured(4).toInt(),
                           match.captured(5).toInt(),
                           match.captured(7).toInt(),
                           match.captured(8).toInt(),
                           {},
                           {}});
        } else if (!titles.isEmpty() && line.trimmed().startsWith(QLatin1String("AUD:"))) {
            // Takes what follows the first colon and splits it at blanks, so "AUD: eng fra" gives
            // two languages. The check for an empty list comes first, because last() needs an
            // element.
            titles.last().audioLanguages = line.section(u':', 1).split(u' ', Qt::SkipEmptyParts);
        } else if (!titles.isEmpty() && line.trimmed().startsWith(QLatin1String("PG :"))) {
            titles.last().subtitleLanguages = line.section(u':', 1).split(u' ', Qt::SkipEmptyParts);
        }
    }
    return titles;
}

// Brings a playlist into the form of the program's output, so both can be compared as whole
// structs. The length is cut to full seconds, as the output has no fractions: 5525.75 becomes
// 5525.
ListedTitle asListed(const BluRayPlaylist& playlist)
{
    ListedTitle title{playlist.name,
                      int(playlist.durationInSeconds),
                      playlist.chapterCount,
                      int(playlist.clipIDs.size()),
                      int(playlist.videoStreams.size()),
                      int(playlist.audioStreams.size()),
                      {},
                      playlist.subtitleLanguageCodes};
    for (const auto& stream : playlist.audioStreams)
        title.audioLanguages.append(stream.languageCode);
    return title;
}

TEST(BluRayDiscTest, PlaylistsReadAsBdListTitlesReadsThem)
{
    if (!Testing::hasProgram(QStringLiteral("bd_list_titles")))
        GTEST_SKIP() << "bd_list_titles (libbluray-bin) is not installed";
    Testing::TemporaryFolder folder;
    BluRayFolderWriter(folder.path()).writeSampleDisc();
    auto listed = listedTitles(folder.path());
    // readPlaylists returns its results in name order, so the program's list is put in the same
    // order before the comparison.
    std::sort(listed.begin(), listed.end(),
              [](const auto& a, const auto& b) { return a.playlist < b.playlist; });
    QList<ListedTitle> ours;
    for (const auto& playlist : BluRayDisc::readPlaylists(folder.filePath(QStringLiteral("BDMV/PLAYLIST"))))
        ours.append(asListed(playlist));
    // Checked first so that two empty lists, for instance after a change in the output format,
    // cannot pass as equal.
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(ours, listed);
}

TEST(BluRayDiscTest, ASampleDiscReadsWhole)
{
    Testing::TemporaryFolder folder;
    BluRayFolderWriter(folder.path()).writeSampleDisc();
    // German is asked for under both of its codes, so the title is found whichever of the two the
    // metadata file uses.
    const auto disc = BluRayDisc::read(folder.path(), {"deu", "ger", "eng"});
    ASSERT_TRUE(disc);
    EXPECT_TRUE(disc->isUltraHD);
    EXPECT_EQ(disc->title, QStringLiteral("Ein Beispielfilm"));
    EXPECT_EQ(disc->artworkPaths,
              QStringList{QDir(folder.path()).canonicalPath() + QStringLiteral("/BDMV/META/DL/cover.png")});
    ASSERT_TRUE(disc->mainFeature);
    EXPECT_EQ(disc->mainFeature->name, QStringLiteral("00800"));
    EXPECT_NEAR(disc->mainFeature->durationInSeconds, 5525.75, 1e-9);
    // The trailer is too short, the menu loop repeats its clip.
    ASSERT_EQ(disc->extras.size(), 1);
    EXPECT_EQ(disc->extras[0].name, QStringLiteral("00010"));
    // There is no Spanish metadata on the sample disc, so the second code decides and the same
    // folder gives the English title.
    EXPECT_EQ(BluRayDisc::read(folder.path(), {"spa", "eng"})->title, QStringLiteral("A Sample Film"));
}

} // namespace
} // namespace Pallesk
