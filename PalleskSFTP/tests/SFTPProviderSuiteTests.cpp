#include "ProviderConformance.h"
#include "SSHTestSupport.h"

namespace Pallesk::Testing {

namespace {

ProviderSuiteTarget sftpTarget()
{
    ProviderSuiteTarget target;
    target.name = "SFTP";
    target.makeProvider = [] { return connectAsKeyAccount(); };
    target.makeTestFolder = makeServerFolder;
    // Names travel as bytes over SFTP, and the Linux server takes any byte but "/" and NUL.
    target.features.allowsAnyBytesInNames = true;
    target.features.createsFilesExclusively = true;
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(SFTP, ProviderConformance, ::testing::Values(sftpTarget()), providerSuiteTargetName);

} // namespace Pallesk::Testing
