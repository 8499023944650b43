#pragma once

#include "FileSystemProvider.h"

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// What a module that browses archive files as read-only folders adds (the kind "archive"): the pane and the
// window ask this registry, so that they never name the module itself.
struct ArchiveModule {
    QString kind;
    // Whether a file of this name opens as a folder (by its suffix alone).
    std::function<bool(const QString& fileName)> canBrowse;
    // A provider over the local archive file at the path; it opens nothing until asked.
    std::function<FileSystemProviderPtr(const QString& archivePath, const std::optional<QString>& passphrase)>
        open;
    // The local path of the archive a provider of this module shows; none for every other provider.
    std::function<std::optional<QString>(const FileSystemProvider& provider)> archivePathOf;
    // Blocking: whether the archive needs a password before its members can be read (it holds encrypted
    // members that a password can open, or reading it asked for one). Other failures are thrown.
    std::function<bool(FileSystemProvider& provider)> needsPassword;
};

// The archive module present in this build, registered at launch. Safe from any thread.
namespace ArchiveModules {

void set(std::optional<ArchiveModule> module);
[[nodiscard]] std::optional<ArchiveModule> module();

// The registered module's answers; false or none when no module is registered.
[[nodiscard]] bool canBrowse(const QString& fileName);
[[nodiscard]] std::optional<QString> archivePathOf(const FileSystemProvider& provider);
// The local folder that holds the archive a provider shows.
[[nodiscard]] std::optional<QString> containingFolderOf(const FileSystemProvider& provider);

} // namespace ArchiveModules

} // namespace Pallesk
