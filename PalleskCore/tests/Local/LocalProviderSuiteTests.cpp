/*
 * Runs the shared provider conformance suite against the local provider and keeps the trash of the
 * test process in a folder of its own. The environment is registered during static initialisation,
 * so XDG_DATA_HOME is set before the first test and the folder is removed after the last. It gets
 * its folder from the same function that the suite uses.
 */
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "LocalTreeRemover.h"
#include "ProviderConformance.h"

#include <QDir>

#include <cstdlib>

namespace Pallesk::Testing {

namespace {

QString testRoot()
{
    const auto configured = qEnvironmentVariable("PALLESK_TEST_TMP");
    const auto root = configured.isEmpty() ? QDir::currentPath() + QStringLiteral("/test-tmp") : configured;
    QDir().mkpath(root);
    return root;
}

QString makeFolder(FileSystemProvider&)
{
    // mkdtemp replaces the X characters in place, so the buffer must be writable and afterwards
    // holds the real name. A failure gives an empty string.
    auto pattern = LocalPath::toBytes(testRoot() + QStringLiteral("/suite-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return LocalPath::fromBytes(pattern);
}

// The Trash of the suite's runs lives in the test folder, not in the user's own.
class TrashHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_folder = makeFolder(m_provider);
        qputenv("XDG_DATA_HOME", LocalPath::toBytes(m_folder));
    }
    void TearDown() override { (void)LocalTreeRemover::remove(LocalPath::toBytes(m_folder)); }

private:
    LocalFileSystemProvider m_provider;
    QString m_folder;
};

// GoogleTest takes ownership of the environment and deletes it. The variable exists so that the
// registration runs before main.
const auto* trashHome = ::testing::AddGlobalTestEnvironment(new TrashHome);

ProviderSuiteTarget localTarget()
{
    ProviderSuiteTarget target;
    target.name = "Local";
    target.makeProvider = [] { return LocalFileSystemProvider::create(); };
    target.makeTestFolder = makeFolder;
    // These switches tell the suite what to expect of this provider, so they have to change
    // together with its behaviour.
    target.features.createsFilesExclusively = true;
    target.features.allowsAnyBytesInNames = true;
    target.features.hasTrash = true;
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Local, ProviderConformance, ::testing::Values(localTarget()),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
