#include "FileNaming.h"

#include "CancellationToken.h"
#include "FileItem.h"
#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"
#include "ProviderPath.h"

namespace Pallesk::FileNaming {

namespace {

// The candidate path for attempt number: the name itself first, then numbered names from 2.
QString candidate(const QString& name, const QString& folderPath, bool keepsExtension, qint64 number)
{
    if (number < 2)
        return ProviderPath::join(folderPath, name);
    return ProviderPath::join(folderPath, numberedName(name, number, keepsExtension));
}

} // namespace

bool isValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool isUsableListedName(const QString& name)
{
    return isValidName(name) && !name.contains(QChar(0));
}

QString numberedName(const QString& name, qint64 number, bool keepsExtension)
{
    const auto extension = pathExtensionOf(name);
    const auto numberText = QString::number(number);
    if (keepsExtension && !extension.isEmpty()) {
        const auto stem = name.left(name.size() - extension.size() - 1);
        return stem + QLatin1Char(' ') + numberText + QLatin1Char('.') + extension;
    }
    return name + QLatin1Char(' ') + numberText;
}

QString availableName(const QString& name, const QString& folderPath, bool keepsExtension,
                      FileSystemProvider& provider)
{
    for (qint64 number = 1;; ++number) {
        auto path = candidate(name, folderPath, keepsExtension, number);
        if (!provider.existingItem(path))
            return path;
    }
}

QString createWithAvailableName(const QString& name, const QString& folderPath, bool keepsExtension,
                                const std::function<void(const QString& path)>& create)
{
    for (qint64 number = 1;; ++number) {
        checkCancelled();
        auto path = candidate(name, folderPath, keepsExtension, number);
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
