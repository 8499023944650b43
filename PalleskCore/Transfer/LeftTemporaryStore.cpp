/*
 * Records what interrupted transfers left behind on a server and later deletes what still matches
 * its record. The settings hold the list itself and the store caches no copy, so a change is a
 * load, an edit and a save under one mutex. removeLeftovers works from a snapshot of one
 * provider's records and takes them in turn, forgetting a record once it is settled. The
 * background variant runs the same pass on a thread, with m_removing keeping a second run for that
 * provider from starting meanwhile.
 */
#include "LeftTemporaryStore.h"

#include "CancellationToken.h"
#include "Defaults.h"
#include "Error.h"
#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"
#include "FolderWalkStep.h"
#include "Jobs.h"
#include "ProviderPath.h"
#include "StoredRecords.h"
#include "TransferHiddenName.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace Pallesk {

namespace {

const QString recordsKey = QStringLiteral("LeftTemporaries");

// Accepts a JSON number as a byte count only when it is whole, not negative and at most 9.0e15.
// That bound lies below 2^53, so a double still holds each whole number in the range exactly: 1024
// passes, 10.5 and -1 give nothing.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < 0 || number > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

const QString kindKey = QStringLiteral("kind");
const QString latestKey = QStringLiteral("latestModification");
const QString lastKeyKey = QStringLiteral("lastKey");
const QString keptKeysKey = QStringLiteral("keptKeys");

using ModificationReader = LeftTemporaryStore::ModificationReader;

bool isModifiedAfter(const FileItem& item, const std::optional<QDateTime>& latest,
                     const ModificationReader& readModification)
{
    if (!latest)
        return false;
    std::optional<QDateTime> changedBy = item.modifiedAt;
    if (readModification) {
        // A reader replaces the listed date altogether, even when it finds no date, and the later
        // end of its span is compared: a span from 10:00:00 to 10:00:59 counts as modified after
        // 10:00:30.
        const auto span = readModification(item);
        changedBy = span ? std::optional(span->latest) : std::nullopt;
    }
    // A date that can't be read can't show the item unchanged either, nor can a span that reaches past the
    // moment (a minute of a listing that ends after it).
    return !changedBy || *changedBy > *latest;
}

// What the path holds now, compared with the record: whether the file is still the one that was left.
bool isAsLeft(const FileItem& item, const LeftTemporary& temporary,
              const ModificationReader& readModification)
{
    // Without a size, or with another type of item at the path, nothing shows that this is the
    // file that was left.
    if (item.isDirectory || item.isSymbolicLink || !item.sizeInBytes)
        return false;
    // Both bounds are inclusive: with 100 bytes confirmed and 300 sent, sizes 100 to 300 match and
    // 301 doesn't.
    return *item.sizeInBytes >= temporary.minimumSize && *item.sizeInBytes <= temporary.maximumSize &&
           !isModifiedAfter(item, temporary.latestModification, readModification);
}

// Whether the folder holds only folders and files that nobody changed since the copy stopped. Folders' own
// dates are not compared: removing part of the folder (an earlier run cut short) changes them.
bool folderIsAsLeft(FileSystemProvider& provider, const FolderWalkStep::Ptr& folder,
                    const std::optional<QDateTime>& latest, const ModificationReader& readModification)
{
    for (const auto& child : provider.contentsOfFolder(folder->path())) {
        checkCancelled();
        // A link is refused before the folder test, so the walk doesn't descend through one.
        if (child.isSymbolicLink)
            return false;
        if (child.isDirectory) {
            if (!folderIsAsLeft(provider, FolderWalkStep::enter(folder, child.path), latest,
                                readModification))
                return false;
        } else if (isModifiedAfter(child, latest, readModification)) {
            return false;
        }
    }
    return true;
}

} // namespace

QJsonObject LeftTemporary::toJson() const
{
    QJsonObject object{{QStringLiteral("providerID"), providerID},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("minimumSize"), minimumSize},
                       {QStringLiteral("maximumSize"), maximumSize}};
    // A file writes no kind, and fromJson reads a missing kind back as the default, Kind::file.
    if (kind == Kind::folder)
        object.insert(kindKey, QStringLiteral("folder"));
    if (kind == Kind::objects) {
        object.insert(kindKey, QStringLiteral("objects"));
        object.insert(lastKeyKey, lastKey);
        object.insert(keptKeysKey, QJsonArray::fromStringList(keptKeys));
    }
    if (latestModification)
        object.insert(latestKey, latestModification->toUTC().toString(Qt::ISODateWithMs));
    return object;
}

std::optional<LeftTemporary> LeftTemporary::fromJson(const QJsonObject& object)
{
    const auto providerID = object.value(QStringLiteral("providerID"));
    const auto path = object.value(QStringLiteral("path"));
    const auto minimum = wholeNumber(object.value(QStringLiteral("minimumSize")));
    const auto maximum = wholeNumber(object.value(QStringLiteral("maximumSize")));
    if (!providerID.isString() || !path.isString() || !minimum || !maximum || *minimum > *maximum)
        return std::nullopt;
    LeftTemporary temporary{providerID.toString(), path.toString(), *minimum, *maximum};
    const auto kind = object.value(kindKey);
    if (kind.isString() && kind.toString() == u"folder") {
        temporary.kind = Kind::folder;
    } else if (kind.isString() && kind.toString() == u"objects") {
        temporary.kind = Kind::objects;
        const auto lastKey = object.value(lastKeyKey);
        const auto kept = object.value(keptKeysKey);
        if (!lastKey.isString() || !kept.isArray())
            return std::nullopt;
        temporary.lastKey = lastKey.toString();
        for (const auto& key : kept.toArray()) {
            if (!key.isString())
                return std::nullopt;
            temporary.keptKeys.append(key.toString());
        }
    } else if (!kind.isUndefined()) {
        // A kind this code doesn't know drops the record; read as a file, it would be matched and
        // deleted by the wrong rules.
        return std::nullopt;
    }
    const auto latest = object.value(latestKey);
    if (!latest.isUndefined()) {
        const auto date = QDateTime::fromString(latest.toString(), Qt::ISODateWithMs);
        if (!latest.isString() || !date.isValid())
            return std::nullopt;
        temporary.latestModification = date.toUTC();
    }
    return temporary;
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

// Expects the caller to hold m_mutex, since it takes no lock itself and the stored list must not
// change between the caller's load and this write.
void LeftTemporaryStore::save(const QList<LeftTemporary>& records)
{
    StoredRecords::save<LeftTemporary>(m_defaults, recordsKey, records, &LeftTemporary::toJson);
    m_defaults.flush();
}

void LeftTemporaryStore::remember(const LeftTemporary& temporary)
{
    std::lock_guard lock(m_mutex);
    auto records = StoredRecords::load<LeftTemporary>(m_defaults, recordsKey, &LeftTemporary::fromJson);
    // Removing the old entry and appending the new one puts a repeated path at the end, so it
    // counts as newest when the oldest are cut: with 500 records, a new path pushes out the first
    // one.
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

bool LeftTemporaryStore::hasRecords(const QString& providerID) const
{
    const auto all = records();
    return std::any_of(all.begin(), all.end(),
                       [&](const LeftTemporary& record) { return record.providerID == providerID; });
}

void LeftTemporaryStore::forgetOverlapping(const QString& providerID, const QString& path)
{
    const QString place = ProviderPath::normalize(path);
    std::lock_guard lock(m_mutex);
    auto records = StoredRecords::load<LeftTemporary>(m_defaults, recordsKey, &LeftTemporary::fromJson);
    // Overlap goes both ways: writing to /a/b drops the provider's records at /a/b, /a/b/c and /a,
    // but not the one at /a/d.
    if (records.removeIf([&](const LeftTemporary& record) {
            const QString recorded = ProviderPath::normalize(record.path);
            return record.providerID == providerID && (ProviderPath::isSameOrDescendant(recorded, place) ||
                                                       ProviderPath::isSameOrDescendant(place, recorded));
        }) > 0)
        save(records);
}

void LeftTemporaryStore::removeLeftovers(FileSystemProvider& provider, const ObjectsRemover& removeObjects,
                                         const ModificationReader& readModification)
{
    const QString providerID = provider.id();
    QList<LeftTemporary> mine;
    // records() returns a copy and releases the mutex, so the provider calls below run without it
    // and forget can take it each time; one thread can't lock a std::mutex twice.
    for (const auto& record : records()) {
        if (record.providerID == providerID)
            mine.append(record);
    }
    for (const auto& temporary : mine) {
        checkCancelled();
        // A file or folder record whose last path component isn't a hidden name is dropped without
        // touching the server. Objects are exempt, as their path is the folder they were written
        // under and their names are the users' own.
        if (temporary.kind != LeftTemporary::Kind::objects &&
            !TransferHiddenName::isHiddenName(ProviderPath::lastComponent(temporary.path))) {
            forget(providerID, temporary.path);
            continue;
        }
        try {
            switch (temporary.kind) {
            case LeftTemporary::Kind::file:
                // A missing item, or one that no longer matches, skips the deletion but still
                // leads to forget below, so the record doesn't linger.
                if (const auto item = provider.existingItem(temporary.path);
                    item && isAsLeft(*item, temporary, readModification))
                    provider.deleteItem(temporary.path);
                break;
            case LeftTemporary::Kind::folder:
                if (const auto item = provider.existingItem(temporary.path);
                    item && item->isDirectory && !item->isSymbolicLink &&
                    folderIsAsLeft(provider, FolderWalkStep::start(item->path), temporary.latestModification,
                                   readModification))
                    provider.deleteItem(temporary.path);
                break;
            case LeftTemporary::Kind::objects:
                // Inside the switch, continue moves on to the next record and so skips forget,
                // where break would drop this record.
                if (!removeObjects)
                    continue; // for a connection that knows how
                removeObjects(temporary);
                break;
            }
            forget(providerID, temporary.path);
        } catch (const CancellationError&) {
            // Has to come before the catch-all, which would swallow the cancellation and carry on
            // with the next record.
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

void LeftTemporaryStore::removeLeftoversInBackground(std::shared_ptr<FileSystemProvider> provider,
                                                     ObjectsRemover removeObjects,
                                                     ModificationReader readModification)
{
    const QString providerID = provider->id();
    if (!hasRecords(providerID))
        return;
    {
        // The check and the insert share one lock, so two connections at once can't both start a
        // run.
        std::lock_guard lock(m_mutex);
        if (m_removing.contains(providerID))
            return;
        m_removing.insert(providerID);
    }
    // The lambda shares ownership of the provider but holds the store by plain pointer, so the
    // store has to outlive the run.
    Jobs::startThread(CancellationToken(),
                      [this, provider = std::move(provider), removeObjects = std::move(removeObjects),
                       readModification = std::move(readModification), providerID] {
                          try {
                              removeLeftovers(*provider, removeObjects, readModification);
                          } catch (...) {
                              // What was not reached stays recorded for the next connection.
                          }
                          // Runs after success and failure alike, because the catch above takes
                          // every exception; a provider left in the set would get no further
                          // background run.
                          std::lock_guard lock(m_mutex);
                          m_removing.remove(providerID);
                      });
}

} // namespace Pallesk
