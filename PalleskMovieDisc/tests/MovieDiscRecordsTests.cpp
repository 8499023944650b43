/*
 * Checks how a folder is told to be a DVD or a Blu-ray, using small folders built on disk, and how
 * stream records turn into display text. The records are filled in by hand, so their texts are
 * tested without parsing a disc.
 */
#include "BluRayDisc.h"
#include "DVDDisc.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

TEST(MovieDiscRecordsTest, DiscFoldersAreRecognisedByTheirIndexFiles)
{
    Testing::TemporaryFolder folder;
    folder.write(QStringLiteral("DVD/VIDEO_TS/VIDEO_TS.IFO"), "DVDVIDEO-VMG");
    // VIDEO_TS alone does not make a DVD; the index file has to be inside it.
    folder.makeFolder(QStringLiteral("EmptyDVD/VIDEO_TS"));
    folder.write(QStringLiteral("BD/BDMV/index.bdmv"), "INDX0200");
    // A folder takes the index file's name here, so a path that merely exists must not count.
    folder.makeFolder(QStringLiteral("FakeBD/BDMV/index.bdmv"));
    EXPECT_TRUE(DVDDisc::containsVideoTS(folder.filePath(QStringLiteral("DVD"))));
    EXPECT_FALSE(DVDDisc::containsVideoTS(folder.filePath(QStringLiteral("EmptyDVD"))));
    EXPECT_FALSE(DVDDisc::containsVideoTS(folder.filePath(QStringLiteral("BD"))));
    EXPECT_TRUE(BluRayDisc::containsBDMV(folder.filePath(QStringLiteral("BD"))));
    EXPECT_FALSE(BluRayDisc::containsBDMV(folder.filePath(QStringLiteral("FakeBD"))));
    EXPECT_FALSE(BluRayDisc::containsBDMV(folder.filePath(QStringLiteral("Missing"))));
}

TEST(MovieDiscRecordsTest, StreamTexts)
{
    // Counts 1, 2, 6 and 8 have layout names; 4 has none and is shown as a plain number.
    const struct {
        int channels;
        const char* text;
    } rows[] = {
        {1, "AC-3 Mono"}, {2, "AC-3 Stereo"}, {6, "AC-3 5.1"}, {8, "AC-3 7.1"}, {4, "AC-3 4 channels"}};
    for (const auto& row : rows) {
        DVDTitle::AudioStream stream{QStringLiteral("AC-3"), row.channels, std::nullopt, false};
        EXPECT_EQ(stream.channelDescription(), QString::fromUtf8(row.text));
    }
    // The text puts the picture size before the TV standard, though the record holds them the
    // other way round.
    EXPECT_EQ((DVDTitle::VideoStream{QStringLiteral("MPEG-2"), QStringLiteral("PAL"),
                                     QStringLiteral("720×576"), QStringLiteral("16:9")})
                  .summary(),
              QStringLiteral("MPEG-2 720×576 PAL 16:9"));
    // With the last field empty, the text must end at NTSC without a trailing space.
    EXPECT_EQ((DVDTitle::VideoStream{
                   QStringLiteral("MPEG-1"), QStringLiteral("NTSC"), QStringLiteral("352×240"), {}})
                  .summary(),
              QStringLiteral("MPEG-1 352×240 NTSC"));
    EXPECT_EQ((BluRayPlaylist::VideoStream{QStringLiteral("HEVC"), QStringLiteral("2160p"),
                                           QStringLiteral("HDR10")})
                  .summary(),
              QStringLiteral("HEVC 2160p HDR10"));
    EXPECT_EQ((BluRayPlaylist::VideoStream{QStringLiteral("AVC"), std::nullopt, std::nullopt}).summary(),
              QStringLiteral("AVC"));
}

} // namespace
} // namespace Pallesk
