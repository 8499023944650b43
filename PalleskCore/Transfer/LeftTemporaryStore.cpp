#include "LeftTemporaryStore.h"

#include "CancellationToken.h"
#include "Defaults.h"
#include "Error.h"
#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"
#include "ProviderPath.h"
#include "StoredRecords.h"
#include "TransferHiddenName.h"

#include <QJsonValue>

#include <cmath>

namespace Pallesk {

namespace {

const QString recordsKey = QStringLiteral("LeftTemporaries");

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < 0 || number > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

// What the path holds now, compared with the record: whether the file is still the one that was left.
bool isAsLeft(const FileItem& item, const LeftTemporary& temporary)
{
    if (item.isDirectory || item.isSymbolicLink || !item.sizeInBytes)
        return false;
    return *item.sizeInBytes >= temporary.minimumSize && *item.sizeInBytes <= temporary.maximumSize;
}

} // namespace

QJsonObject LeftTemporary::toJson() const
{
    return {{QStringLiteral("providerID"), providerID},
            {QStringLiteral("path"), path},
            {QStringLiteral("minimumSize"), minimumSize},
            {QStringLiteral("maximumSize"), maximumSize}};
}

std::optional<LeftTemporary> LeftTemporary::fromJson(const QJsonObject& object)
{
    const auto providerID = object.value(QStringLiteral("providerID"));
    const auto path = object.value(QStringLiteral("path"));
    const auto minimum = wholeNumber(object.value(QStringLiteral("minimumSize")));
    const auto maximum = wholeNumber(object.value(QStringLiteral("maximumSize")));
    if (!providerID.isString() || !path.isString() || !minimum || !maximum || *minimum > *maximum)
        return std::nullopt;
    return LeftTemporary{providerID.toString(), path.toString(), *minimum, *maximum};
}

LeftTemporaryStore& LeftTemporaryStore::shared()
{
    static LeftTemporaryStore store(Defaults::standard());
    return store;
}

LeftTemporaryStore::LeftTemporaryStore(Defaults& defaults) : m_defaults(defaults) {}

QList<LeftTemporary> LeftTemporaryStore::records() const
{
    std::lock_guard lock(m_mutex);
    return StoredRecords::load<LeftTemporary>(m_defaults, recordsKey, &LeftTemporary::fromJson);
}

void LeftTemporaryStore::save(const QList<LeftTemporary>& records)
{
    StoredRecords::save<LeftTemporary>(m_defaults, recordsKey, records, &LeftTemporary::toJson);
    m_defaults.flush();
}

void LeftTemporaryStore::remember(const LeftTemporary& temporary)
{
    std::lock_guard lock(m_mutex);
    auto records = StoredRecords::load<LeftTemporary>(m_defaults, recordsKey, &LeftTemporary::fromJson);
    records.removeIf([&](const LeftTemporary& record) {
        return record.providerID == temporary.providerID && record.path == temporary.path;
    });
    records.append(temporary);
    while (records.size() > maximumRecords)
        records.removeFirst();
    save(records);
}

void LeftTemporaryStore::forget(const QString& providerID, const QString& path)
{
    std::lock_guard lock(m_mutex);
    auto records = StoredRecords::load<LeftTemporary>(m_defaults, recordsKey, &LeftTemporary::fromJson);
    if (records.removeIf([&](const LeftTemporary& record) {
            return record.providerID == providerID && record.path == path;
        }) > 0)
        save(records);
}

void LeftTemporaryStore::removeLeftovers(FileSystemProvider& provider)
{
    const QString providerID = provider.id();
    QList<LeftTemporary> mine;
    for (const auto& record : records()) {
        if (record.providerID == providerID)
            mine.append(record);
    }
    for (const auto& temporary : mine) {
        checkCancelled();
        if (!TransferHiddenName::isHiddenName(ProviderPath::lastComponent(temporary.path))) {
            forget(providerID, temporary.path);
            continue;
        }
        try {
            const auto item = provider.existingItem(temporary.path);
            if (item && isAsLeft(*item, temporary))
                provider.deleteItem(temporary.path);
            forget(providerID, temporary.path);
        } catch (const CancellationError&) {
            throw;
        } catch (const FileSystemProviderError& error) {
            // Gone meanwhile; else refused now, and asked again on the next connection.
            if (error.kind() == FileSystemProviderError::Kind::notFound)
                forget(providerID, temporary.path);
        } catch (...) {
            // The server could not be asked: the next connection asks again.
        }
    }
}

} // namespace Pallesk
