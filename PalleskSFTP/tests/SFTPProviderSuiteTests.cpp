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

// rclone's server, an implementation of its own.
ProviderSuiteTarget rcloneTarget()
{
    ProviderSuiteTarget target;
    target.name = "RcloneSFTP";
    target.makeProvider = [] { return connectToRclone(); };
    target.makeTestFolder = makeRcloneFolder;
    // rclone takes an exclusive OPEN as a plain one: only the provider's look at the name before it keeps a
    // taken name, which leaves a window for creators racing for one name.
    target.features.createsFilesExclusively = false;
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(SFTP, ProviderConformance, ::testing::Values(sftpTarget(), rcloneTarget()),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
