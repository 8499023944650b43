/*
 * Finds a free name by trying numbered candidates in order, either probing the provider for each
 * or letting the creation itself report a taken name. The second way leaves no gap between check
 * and use, as long as create refuses to replace an item.
 */
#include "AvailableName.h"

#include "CancellationToken.h"
#include "FileNaming.h"
#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"

namespace Pallesk::FileNaming {

QString availableName(const QString& name, const QString& folderPath, bool keepsExtension,
                      FileSystemProvider& provider)
{
    for (qint64 number = 1;; ++number) {
        auto path = candidatePath(name, folderPath, keepsExtension, number);
        // Only notFound counts as free; other errors leave the loop.
        if (!provider.existingItem(path))
            return path;
    }
}

QString createWithAvailableName(const QString& name, const QString& folderPath, bool keepsExtension,
                                const std::function<void(const QString& path)>& create)
{
    for (qint64 number = 1;; ++number) {
        // The loop has no upper bound, so this check lets a cancelled job stop while names keep
        // being taken.
        checkCancelled();
        auto path = candidatePath(name, folderPath, keepsExtension, number);
        try {
            create(path);
            return path;
        } catch (const FileSystemProviderError& error) {
            if (error.kind() != FileSystemProviderError::Kind::alreadyExists)
                throw;
        }
    }
}

} // namespace Pallesk::FileNaming
