/*
 * Checks that track durations follow from block positions at 75 blocks a second, and that a
 * release's tracks are found by number, not by their place in the list.
 */
#include "AudioCDInfo.h"
#include "AudioCDVolume.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

TEST(AudioCDRecordsTest, TrackDurationsComeFromTheNextStartOrTheLeadOut)
{
    AudioCDVolume volume;
    // Track 2 starts at 15150 and the lead-out is at 19725, so it lasts (19725 - 15150) / 75 = 61
    // seconds.
    volume.tableOfContents.startBlocksByTrackNumber = {{1, 150}, {2, 150 + 75 * 200}};
    volume.tableOfContents.leadOutBlock = 150 + 75 * 200 + 75 * 61;
    volume.tracks = {{1, QStringLiteral("One"), {}, 0}, {2, QStringLiteral("Two"), {}, 0}};
    EXPECT_EQ(volume.tableOfContents.durationOfTrack(1), 200.0);
    EXPECT_EQ(volume.tableOfContents.durationOfTrack(2), 61.0);
    EXPECT_EQ(volume.tableOfContents.durationOfTrack(3), std::nullopt);
    EXPECT_EQ(volume.durationInSeconds(), 261.0);

    AudioCDRelease release;
    release.tracks = {{2, QStringLiteral("Second")}};
    EXPECT_EQ(release.track(2)->title, QStringLiteral("Second"));
    EXPECT_FALSE(release.track(1));
}

} // namespace
} // namespace Pallesk
