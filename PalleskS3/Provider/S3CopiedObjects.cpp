/*
 * Notes the keys a server-side copy sends and takes back the new ones when the copy throws. run
 * calls the copy, which has to report each key through willWrite before sending it, since only
 * noted keys can be deleted. On a throw, removeMade deletes them; if that throws too, leftRecord
 * turns the same state into a record to be stored.
 */
#include "S3CopiedObjects.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LeftTemporaryStore.h"
#include "PartialCopyError.h"
#include "ProviderPath.h"
#include "S3FileSystemProvider.h"

#include <QDateTime>

namespace Pallesk {

S3CopiedObjects::S3CopiedObjects(QString bucket, std::optional<QSet<QString>> keysBefore,
                                 std::optional<QString> folderKey)
    : m_bucket(std::move(bucket)), m_keysBefore(std::move(keysBefore)), m_folderKey(std::move(folderKey))
{}

void S3CopiedObjects::willWrite(const QString& key)
{
    // Set before the early return, because the range sent also ends at a key that was replaced or
    // repeated.
    m_lastKey = key;
    if (existedBefore(key) || m_written.contains(key))
        return;
    m_written.insert(key);
    m_madeKeys.append(key);
}

std::optional<LeftTemporary> S3CopiedObjects::leftRecord(const QString& providerID,
                                                         const QString& destinationPath) const
{
    if (!m_folderKey || !m_keysBefore || m_madeKeys.isEmpty())
        return std::nullopt;
    const QString prefix = *m_folderKey + u'/';
    const QByteArray last = m_lastKey.mid(prefix.size()).toUtf8();
    LeftTemporary left{providerID, ProviderPath::normalize(destinationPath)};
    left.kind = LeftTemporary::Kind::objects;
    left.lastKey = m_lastKey.mid(prefix.size());
    // With the last key sent "m.txt", an earlier "b.txt" is kept out of the removal and "z.txt" is
    // skipped as beyond the range.
    for (const QString& key : *m_keysBefore) {
        // Only the keys within the range sent matter; the listing is in UTF-8 order.
        const QString relative = key.mid(prefix.size());
        if (key.startsWith(prefix) && relative.toUtf8() <= last)
            left.keptKeys.append(relative);
    }
    left.keptKeys.sort();
    return left;
}

void S3CopiedObjects::run(S3FileSystemProvider& provider, const QString& destinationPath,
                          const std::function<void()>& copy)
{
    try {
        copy();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const auto cutAt = QDateTime::currentDateTimeUtc();
        try {
            removeMade(provider);
        } catch (...) {
            if (auto left = leftRecord(provider.id(), destinationPath)) {
                left->latestModification = cutAt.addSecs(serverWritesAfterCutSeconds);
                LeftTemporaryStore::shared().remember(*left);
                throw PartialCopyError(failure, ProviderPath::lastComponent(destinationPath));
            }
            // Here the current exception is the deletion's, while failure is still the copy's. A
            // copy that failed without being cancelled falls through and rethrows its own failure.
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
    // Also the case of an unknown listing: existedBefore is then true for every key, so none was
    // noted.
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
