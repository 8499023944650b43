#include "FolderIndex.h"
#include "LocalPath.h"
#include "ProviderConformance.h"
#include "TaggedItemsProvider.h"

#include <QDir>

#include <cstdlib>

namespace Pallesk::Testing {

namespace {

QString makeFolder(FileSystemProvider&)
{
    const auto configured = qEnvironmentVariable("PALLESK_TEST_TMP");
    const auto root = configured.isEmpty() ? QDir::currentPath() + QStringLiteral("/test-tmp") : configured;
    QDir().mkpath(root);
    auto pattern = LocalPath::toBytes(root + QStringLiteral("/tagged-suite-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return LocalPath::fromBytes(pattern);
}

// Below its root, a tagged-items provider is this computer's provider: the suite runs on real folders.
ProviderSuiteTarget taggedItemsTarget()
{
    ProviderSuiteTarget target;
    target.name = "TaggedItems";
    target.makeProvider = [] {
        return std::make_shared<TaggedItemsProvider>(FileTag{QStringLiteral("Work"), FileTagColor::none},
                                                     LocalFileSystemProvider::create(),
                                                     std::make_shared<FolderIndexContents>());
    };
    target.makeTestFolder = makeFolder;
    target.features.createsFilesExclusively = true;
    target.features.allowsAnyBytesInNames = true;
    target.features.hasTrash = true;
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(TaggedItems, ProviderConformance, ::testing::Values(taggedItemsTarget()),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
