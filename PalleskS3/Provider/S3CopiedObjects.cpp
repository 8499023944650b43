#include "S3CopiedObjects.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "S3FileSystemProvider.h"

namespace Pallesk {

S3CopiedObjects::S3CopiedObjects(QString bucket, std::optional<QSet<QString>> keysBefore)
    : m_bucket(std::move(bucket)), m_keysBefore(std::move(keysBefore))
{}

void S3CopiedObjects::willWrite(const QString& key)
{
    if (existedBefore(key) || m_written.contains(key))
        return;
    m_written.insert(key);
    m_madeKeys.append(key);
}

void S3CopiedObjects::run(S3FileSystemProvider& provider, const QString& destinationPath,
                          const std::function<void()>& copy)
{
    try {
        copy();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            removeMade(provider);
        } catch (...) {
            if (isCancellation(failure))
                throw FileSystemProviderError::operationFailed(
                    destinationPath,
                    QStringLiteral(
                        "The copy was stopped, but the items it had copied couldn’t be removed. ") +
                        errorDescription(std::current_exception()));
        }
        std::rethrow_exception(failure);
    }
}

void S3CopiedObjects::removeMade(S3FileSystemProvider& provider) const
{
    if (m_madeKeys.isEmpty())
        return;
    // The copy's cancellation must not cut its clean-up short.
    const CurrentCancellation::Scope uncancelled{CancellationToken()};
    QList<S3FileSystemProvider::ObjectVersion> objects;
    for (const QString& key : m_madeKeys)
        objects.append({key, std::nullopt});
    provider.deleteInBatches(objects, m_bucket);
}

} // namespace Pallesk
