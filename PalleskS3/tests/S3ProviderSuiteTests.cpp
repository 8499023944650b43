#include "ProviderConformance.h"
#include "S3TestConnection.h"
#include "TestServer.h"

namespace Pallesk::Testing {

namespace {

// Two implementations of S3, each started only in the processes of its own cases.
const TestServerEnvironment* const s3rver = addTestServerEnvironment(
    "s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=pinned"}, .startsWhenFirstUsed = true});
const TestServerEnvironment* const fauxqs = addTestServerEnvironment(
    "fauxqs", {.environment = {"PALLESK_S3RVER_BUCKETS=pinned"}, .startsWhenFirstUsed = true});

ProviderSuiteTarget::Features s3Features()
{
    ProviderSuiteTarget::Features features;
    features.createFolderChecksParent = false;
    features.copyReplacesExistingTarget = true;
    features.moveReplacesExistingTarget = true;
    features.listsMissingFolderAsEmpty = true;
    features.searchDeliversPerPage = true;
    features.createsFilesExclusively = true;
    return features;
}

ProviderSuiteTarget::Features s3rverFeatures()
{
    ProviderSuiteTarget::Features features = s3Features();
    // s3rver stores each key with a suffix of its own, so a 255-byte key is too long for its file system.
    features.refusedNames = {providerSuiteLongName()};
    return features;
}

ProviderSuiteTarget::Features fauxqsFeatures()
{
    ProviderSuiteTarget::Features features = s3Features();
    // New files are looked for and then put with "If-None-Match: *", which fauxqs ignores.
    features.createsFilesExclusively = false;
    features.notExclusiveReason = "fauxqs ignores If-None-Match: *, so a PUT replaces what a racing creator "
                                  "made after the name was looked for";
    return features;
}

// The whole account: every case works in a bucket of its own, made and deleted through the provider.
ProviderSuiteTarget bucketsAsRoot(std::string name, const TestServerEnvironment* server,
                                  ProviderSuiteTarget::Features features)
{
    ProviderSuiteTarget target;
    target.name = std::move(name);
    target.makeProvider = [server] { return connectToLoopback(server->server().port()); };
    target.makeTestFolder = [](FileSystemProvider& provider) {
        const QString path = u'/' + uniqueBucketName(QStringLiteral("suite"));
        provider.createFolder(path);
        return path;
    };
    target.features = std::move(features);
    return target;
}

// A server bound to one bucket: every case works in a folder of it.
ProviderSuiteTarget pinnedBucket(std::string name, const TestServerEnvironment* server,
                                 ProviderSuiteTarget::Features features)
{
    ProviderSuiteTarget target;
    target.name = std::move(name);
    target.makeProvider = [server] {
        return connectToLoopback(server->server().port(), QStringLiteral("pinned"));
    };
    target.makeTestFolder = [](FileSystemProvider& provider) {
        const QString path = QStringLiteral("/pinned/") + uniqueBucketName(QStringLiteral("case"));
        provider.createFolder(path);
        return path;
    };
    target.features = std::move(features);
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(S3, ProviderConformance,
                         ::testing::Values(bucketsAsRoot("S3BucketsAsRoot", s3rver, s3rverFeatures()),
                                           pinnedBucket("S3PinnedBucket", s3rver, s3rverFeatures()),
                                           bucketsAsRoot("FauxqsBucketsAsRoot", fauxqs, fauxqsFeatures()),
                                           pinnedBucket("FauxqsPinnedBucket", fauxqs, fauxqsFeatures())),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
