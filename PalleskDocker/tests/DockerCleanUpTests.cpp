/*
 * Checks the clean-up estimates and the prune request targets without an engine. Usage answers are
 * either decoded from JSON, to cover absent and negative fields, or built by hand, to reach the
 * limits of the integer type. Each expected estimate is a pair of item count and bytes.
 */
#include "DockerCleanUp.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Pallesk;
using Target = DockerCleanUp::Target;
using Estimate = DockerCleanUp::Estimate;

// Images a, b and c have no containers: a counts its full 500 because its shared size is negative,
// b would give 300 - 400 and counts 0, c gives 900 - 100 = 800. The container count of -1 keeps d
// out, and e is in use. Volumes u and n count as items without bytes, since one has size -1 and
// the other no usage data. Cache record x counts although it is shared; y is in use.
TEST(DockerCleanUp, EstimatesCountWhatEachPruneWouldTake)
{
    const auto usage = DockerSystemUsage::decode(R"({
        "Images":[
            {"Id":"a","Created":1,"Size":500,"SharedSize":-1,"Containers":0},
            {"Id":"b","Created":1,"Size":300,"SharedSize":400,"Containers":0},
            {"Id":"c","Created":1,"Size":900,"SharedSize":100,"Containers":0},
            {"Id":"d","Created":1,"Size":900,"SharedSize":0,"Containers":-1},
            {"Id":"e","Created":1,"Size":900,"SharedSize":0,"Containers":2}],
        "Containers":[
            {"Id":"1","Names":["/r"],"Image":"i","ImageID":"x","State":"running","Status":"","Created":1,"SizeRw":9},
            {"Id":"2","Names":["/p"],"Image":"i","ImageID":"x","State":"paused","Status":"","Created":1,"SizeRw":9},
            {"Id":"3","Names":["/s"],"Image":"i","ImageID":"x","State":"restarting","Status":"","Created":1},
            {"Id":"4","Names":["/e"],"Image":"i","ImageID":"x","State":"exited","Status":"","Created":1},
            {"Id":"5","Names":["/c"],"Image":"i","ImageID":"x","State":"Running","Status":"","Created":1,"SizeRw":7}],
        "Volumes":[
            {"Name":"u","Driver":"local","UsageData":{"Size":-1,"RefCount":0}},
            {"Name":"n","Driver":"local"},
            {"Name":"s","Driver":"local","UsageData":{"Size":40,"RefCount":0}},
            {"Name":"k","Driver":"local","UsageData":{"Size":40,"RefCount":1}}],
        "BuildCache":[
            {"ID":"x","Type":"regular","InUse":false,"Shared":true,"Size":70},
            {"ID":"y","Type":"regular","InUse":true,"Shared":false,"Size":70}]})");
    // Containers 4 and 5 are the stopped ones; 4 has no SizeRw and adds nothing, so the sum is 7.
    const DockerCleanUp::Estimates expected = {
        {Target::stoppedContainers, {2, 7}}, // "Running" is not "running"
        {Target::unusedImages, {3, 500 + 800}},
        {Target::unusedVolumes, {3, 40}},
        {Target::buildCache, {1, 70}},
    };
    EXPECT_EQ(DockerCleanUp::estimate(usage), expected);

    // A null list and absent lists behave alike: every target keeps its entry, with zero items and
    // zero bytes.
    const DockerCleanUp::Estimates nothing = {{Target::stoppedContainers, {}},
                                              {Target::unusedImages, {}},
                                              {Target::unusedVolumes, {}},
                                              {Target::buildCache, {}}};
    EXPECT_EQ(DockerCleanUp::estimate(DockerSystemUsage::decode(R"({"Containers":null})")), nothing);
}

// Sums must stop at the limits instead of wrapping: max + max stays max, and min + (-1) stays min.
// The item count still rises to 2 in both cases. Negative cache sizes are added as they stand,
// unlike the volume size of -1 above.
TEST(DockerCleanUp, SumsAndDifferencesHoldAtTheLimits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    DockerSystemUsage usage;
    usage.images = QList<DockerImage>{{.id = "a", .sizeInBytes = max, .sharedSizeInBytes = 0},
                                      {.id = "b", .sizeInBytes = max, .sharedSizeInBytes = 0}};
    usage.buildCache =
        QList<DockerBuildCacheRecord>{{.id = "x", .sizeInBytes = min}, {.id = "y", .sizeInBytes = -1}};
    const auto estimates = DockerCleanUp::estimate(usage);
    EXPECT_EQ(estimates.value(Target::unusedImages), (Estimate{2, max}));
    EXPECT_EQ(estimates.value(Target::buildCache), (Estimate{2, min}));
}

// Decoded, the filters read {"dangling":["false"]} and {"all":["true"]}. The first widens an image
// prune from untagged images to all unused ones. The volume filter depends on the API version:
// 1.42 and 1.44 carry it, 1.41 does not.
TEST(DockerCleanUp, PrunePathsAndStoredNames)
{
    EXPECT_EQ(DockerCleanUp::prunePath(Target::stoppedContainers, "1.44"), "/containers/prune");
    EXPECT_EQ(DockerCleanUp::prunePath(Target::unusedImages, "1.41"),
              "/images/prune?filters=%7B%22dangling%22%3A%5B%22false%22%5D%7D");
    EXPECT_EQ(DockerCleanUp::prunePath(Target::unusedVolumes, "1.44"),
              "/volumes/prune?filters=%7B%22all%22%3A%5B%22true%22%5D%7D");
    EXPECT_EQ(DockerCleanUp::prunePath(Target::unusedVolumes, "1.42"),
              DockerCleanUp::prunePath(Target::unusedVolumes, "1.44"));
    EXPECT_EQ(DockerCleanUp::prunePath(Target::unusedVolumes, "1.41"), "/volumes/prune")
        << "older engines refuse the filter and prune every unused volume without it";
    EXPECT_EQ(DockerCleanUp::prunePath(Target::buildCache, "1.41"), "/build/prune?all=true");

    // Every target must survive the trip to its name and back. The literal list also pins the
    // spelling and order of the names, and the lookup is case-sensitive.
    QStringList names;
    for (const auto target : DockerCleanUp::allCases) {
        names.append(DockerCleanUp::name(target));
        EXPECT_EQ(DockerCleanUp::targetNamed(names.last()), target);
    }
    EXPECT_EQ(names, (QStringList{"stoppedContainers", "unusedImages", "unusedVolumes", "buildCache"}));
    EXPECT_FALSE(DockerCleanUp::targetNamed("StoppedContainers"));
}
