/*
 * Runs the shared read-only provider checks over tar, tar.xz, ZIP and 7z archives, each packed
 * from the suite's seeded folder at the moment the suite asks for a provider.
 */
#include "ArchiveFileSystemProvider.h"
#include "ArchiveFixtures.h"
#include "ReadOnlyProviderConformance.h"

namespace Pallesk::Testing {

namespace {

// The seeded tree packed by the real tools; the provider shows the archive.
ReadOnlyProviderSuiteTarget archiveTarget(const char* name, const QString& archiveName)
{
    ReadOnlyProviderSuiteTarget target;
    target.name = name;
    // The name is captured by value because the lambda is called long after this function and its
    // reference parameter are gone.
    target.makeProvider = [archiveName](const QString& seeded) -> FileSystemProviderPtr {
        // The archive lies beside the seeded folder, not in it, so it cannot pack itself:
        // /tmp/seed becomes /tmp/seed.tar.xz.
        const QString archive = seeded + QStringLiteral(".") + archiveName;
        // With -a, bsdtar picks the format from the archive's suffix, so one branch serves tar,
        // tar.xz and 7z.
        if (archiveName.endsWith(QStringLiteral(".zip")))
            mustRun(QStringLiteral("zip"),
                    {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")}, seeded);
        else
            mustRun(QStringLiteral("bsdtar"),
                    {QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"), archive,
                     QStringLiteral(".")},
                    seeded);
        return std::make_shared<ArchiveFileSystemProvider>(archive, std::nullopt);
    };
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Archive, ReadOnlyProviderConformance,
                         ::testing::Values(archiveTarget("Tar", QStringLiteral("tar")),
                                           archiveTarget("TarXz", QStringLiteral("tar.xz")),
                                           archiveTarget("Zip", QStringLiteral("zip")),
                                           archiveTarget("SevenZip", QStringLiteral("7z"))),
                         readOnlyProviderSuiteTargetName);

} // namespace Pallesk::Testing
