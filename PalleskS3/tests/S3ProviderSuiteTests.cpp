#include "ProviderConformance.h"
#include "S3TestConnection.h"
#include "TestServer.h"

namespace Pallesk::Testing {

namespace {

const TestServerEnvironment* const s3rver =
    addTestServerEnvironment("s3rver", {.environment = {"PALLESK_S3RVER_BUCKETS=pinned"}});

ProviderSuiteTarget::Features s3Features()
{
    ProviderSuiteTarget::Features features;
    features.createFolderChecksParent = false;
    features.copyReplacesExistingTarget = true;
    features.moveReplacesExistingTarget = true;
    features.listsMissingFolderAsEmpty = true;
    features.searchDeliversPerPage = true;
    features.createsFilesExclusively = true;
    // s3rver stores each key with a suffix of its own, so a 255-byte key is too long for its file system.
    features.refusedNames = {providerSuiteLongName()};
    return features;
}

// The whole account: every case works in a bucket of its own, made and deleted through the provider.
ProviderSuiteTarget bucketsAsRoot()
{
    ProviderSuiteTarget target;
    target.name = "S3BucketsAsRoot";
    target.makeProvider = [] { return connectToLoopback(s3rver->server().port()); };
    target.makeTestFolder = [](FileSystemProvider& provider) {
        const QString path = u'/' + uniqueBucketName(QStringLiteral("suite"));
        provider.createFolder(path);
        return path;
    };
    target.features = s3Features();
    return target;
}

// A server bound to one bucket: every case works in a folder of it.
ProviderSuiteTarget pinnedBucket()
{
    ProviderSuiteTarget target;
    target.name = "S3PinnedBucket";
    target.makeProvider = [] { return connectToLoopback(s3rver->server().port(), QStringLiteral("pinned")); };
    target.makeTestFolder = [](FileSystemProvider& provider) {
        const QString path = QStringLiteral("/pinned/") + uniqueBucketName(QStringLiteral("case"));
        provider.createFolder(path);
        return path;
    };
    target.features = s3Features();
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(S3, ProviderConformance, ::testing::Values(bucketsAsRoot(), pinnedBucket()),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
