// The archive module in the program's registry of archive modules: the kind "archive", the names it opens
// as folders, its providers, and whether an archive needs a password first.
#include "ArchiveError.h"
#include "ArchiveFileSystemProvider.h"
#include "ArchiveFormat.h"
#include "ArchiveModules.h"

namespace Pallesk {

namespace {

std::optional<QString> archivePathOf(const FileSystemProvider& provider)
{
    if (const auto* archive = dynamic_cast<const ArchiveFileSystemProvider*>(&provider))
        return archive->archivePath();
    return std::nullopt;
}

bool needsPassword(FileSystemProvider& provider)
{
    auto* archive = dynamic_cast<ArchiveFileSystemProvider*>(&provider);
    if (!archive)
        return false;
    try {
        return archive->hasEncryptedEntries();
    } catch (const ArchiveError& error) {
        if (error.kind() == ArchiveError::Kind::passwordRequired)
            return true;
        throw;
    }
}

} // namespace

void registerPalleskArchive()
{
    ArchiveModule module;
    module.kind = QStringLiteral("archive");
    module.canBrowse = ArchiveFormats::canBrowse;
    module.open = [](const QString& path, const std::optional<QString>& passphrase) -> FileSystemProviderPtr {
        return std::make_shared<ArchiveFileSystemProvider>(path, passphrase);
    };
    module.archivePathOf = archivePathOf;
    module.needsPassword = needsPassword;
    ArchiveModules::set(std::move(module));
}

} // namespace Pallesk
