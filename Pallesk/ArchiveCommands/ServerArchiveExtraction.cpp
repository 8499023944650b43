/*
 * Builds one queue job that unpacks a server pane's archives on the server, and settles beforehand
 * what depends on the pane's window: who answers ssh's questions. The job's closure holds the SFTP
 * provider and the prompting by shared pointers, so both last as long as the job does.
 */
#include "ServerArchiveExtraction.h"

#include "ArchiveExtractionJob.h"
#include "ArchiveFormat.h"
#include "ProviderPath.h"
#include "RemoteArchiveExtraction.h"
#include "SFTPFileSystemProvider.h"
#include "SSHLoginPrompts.h"

#include <memory>
#include <optional>

namespace Pallesk::ServerArchiveExtraction {

CustomTransfer job(QList<PlannedArchive> archives, const QString& destinationFolderPath,
                   const FileSystemProviderPtr& provider, const QPointer<QWidget>& window)
{
    std::shared_ptr<const SSHPrompting> prompting;
    const QString program = SSHPrompting::ownExecutablePath();
    // Without an installed prompter, an executable path or an answer from the prompter, prompting
    // stays null and extract gets a null pointer.
    if (const auto& prompter = SSHLoginPrompts::installed(); prompter && !program.isEmpty()) {
        if (auto answer = prompter(provider->displayName(), provider->id(), window))
            prompting = std::make_shared<const SSHPrompting>(SSHPrompting{program, std::move(answer)});
    }
    // The provider's root folder is shown under the provider's name, a deeper folder under its
    // own.
    const QString destinationName = ProviderPath::normalize(destinationFolderPath) == provider->rootPath()
                                        ? provider->displayName()
                                        : ProviderPath::lastComponent(destinationFolderPath);
    auto sftp = std::dynamic_pointer_cast<SFTPFileSystemProvider>(provider);
    return ArchiveExtractionJob::make(
        std::move(archives), destinationFolderPath, destinationName, provider,
        [sftp, prompting, destinationFolderPath](const PlannedArchive& archive, const auto&) {
            // The cast above gives null for a provider that is not SFTP; the failure then comes
            // when the job runs, not when it is built.
            if (!sftp)
                throw RemoteExtractionError::unsupportedArchive(archive.name);
            (void)RemoteArchiveExtraction::extract(archive.path, destinationFolderPath,
                                                   ArchiveFormats::baseName(archive.name), *sftp,
                                                   prompting.get());
        });
}

} // namespace Pallesk::ServerArchiveExtraction
