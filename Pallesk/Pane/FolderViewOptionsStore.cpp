/*
 * Keeps the sort order and view mode chosen for each folder in a list in memory, loaded once by
 * the constructor, and writes the whole list back after each change. Both setters work on a copy:
 * they take the folder's entry or a fresh one, change it, remove the old entry, put the copy at
 * the front and save. The list thus stays in order of last change, which the size limit depends
 * on. Lookups scan it from the front and leave the order alone.
 */
#include "FolderViewOptionsStore.h"

#include "Defaults.h"
#include "MainThread.h"
#include "StoredRecords.h"

namespace Pallesk {

namespace {
const QString optionsKey = QStringLiteral("FolderViewOptions");
// These names are part of the stored form. Changing folderKey would make existing records
// unreadable; changing one of the others would lose that option from them.
const QString folderKeyName = QStringLiteral("folderKey");
const QString sortFieldName = QStringLiteral("sortField");
const QString isAscendingName = QStringLiteral("isAscending");
const QString viewModeName = QStringLiteral("viewMode");
} // namespace

QJsonObject FolderViewOptionsStore::Entry::toJson() const
{
    QJsonObject object{{folderKeyName, folderKey}};
    if (sortField)
        object.insert(sortFieldName, *sortField);
    if (isAscending)
        object.insert(isAscendingName, *isAscending);
    if (viewMode)
        object.insert(viewModeName, FileViewModes::rawValue(*viewMode));
    return object;
}

std::optional<FolderViewOptionsStore::Entry> FolderViewOptionsStore::Entry::fromJson(const QJsonObject& object)
{
    const auto key = object.value(folderKeyName);
    if (!key.isString())
        return std::nullopt;
    Entry entry{key.toString(), std::nullopt, std::nullopt, std::nullopt};
    // isUndefined() tells a missing field from a wrong one: a missing field leaves the option
    // absent, while a JSON null counts as present and rejects the record. Any string is accepted
    // here, since sortOrder() checks whether it names a known field.
    if (const auto field = object.value(sortFieldName); !field.isUndefined()) {
        if (!field.isString())
            return std::nullopt;
        entry.sortField = field.toString();
    }
    if (const auto ascending = object.value(isAscendingName); !ascending.isUndefined()) {
        if (!ascending.isBool())
            return std::nullopt;
        entry.isAscending = ascending.toBool();
    }
    if (const auto mode = object.value(viewModeName); !mode.isUndefined()) {
        entry.viewMode = mode.isString() ? FileViewModes::fromRawValue(mode.toString()) : std::nullopt;
        if (!entry.viewMode)
            return std::nullopt;
    }
    return entry;
}

FolderViewOptionsStore& FolderViewOptionsStore::shared()
{
    static FolderViewOptionsStore store(Defaults::standard());
    return store;
}

// The settings object is held by reference for later saves, so it must outlive the store.
FolderViewOptionsStore::FolderViewOptionsStore(Defaults& defaults)
    : m_defaults(defaults),
      m_entries(StoredRecords::load<Entry>(defaults, optionsKey, &Entry::fromJson))
{
}

QString FolderViewOptionsStore::folderKey(const QString& path, const QString& providerID)
{
    // Provider "local" with "/tmp" gives "local:/tmp"; "/tmp/" would be a different folder to the
    // store.
    return providerID + u':' + path;
}

std::optional<FolderViewOptionsStore::Entry> FolderViewOptionsStore::entry(const QString& path,
                                                                            const QString& providerID) const
{
    const QString key = folderKey(path, providerID);
    for (const auto& entry : m_entries) {
        if (entry.folderKey == key)
            return entry;
    }
    return std::nullopt;
}

std::optional<FileSortOrder> FolderViewOptionsStore::sortOrder(const QString& path, const QString& providerID) const
{
    const auto stored = entry(path, providerID);
    if (!stored || !stored->sortField)
        return std::nullopt;
    // An unknown field name hides only the sort order; the entry stays in the list and its view
    // mode still applies.
    const auto field = FileSortFields::fromRawValue(*stored->sortField);
    if (!field)
        return std::nullopt;
    return FileSortOrder{*field, stored->isAscending.value_or(true)};
}

FolderViewOptionsStore::Entry FolderViewOptionsStore::entryOrNew(const QString& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.folderKey == key)
            return entry;
    }
    return Entry{key, std::nullopt, std::nullopt, std::nullopt};
}

void FolderViewOptionsStore::putFirst(const Entry& entry)
{
    // The caller must have removed the folder's old entry, or the list would hold two. At 500
    // entries the new one makes 501, and the cut drops the last, the one changed longest ago.
    m_entries.prepend(entry);
    if (m_entries.size() > maximumEntries)
        m_entries.resize(maximumEntries);
}

void FolderViewOptionsStore::setSortOrder(const QString& path, const QString& providerID, const FileSortOrder& order)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    Entry updated = entryOrNew(folderKey(path, providerID));
    // Field and direction are cleared together, so no direction is left behind without its field.
    if (order == FileSortOrder::standard()) {
        updated.sortField.reset();
        updated.isAscending.reset();
    } else {
        updated.sortField = FileSortFields::rawValue(order.field);
        updated.isAscending = order.isAscending;
    }
    // updated is a copy, so it survives the removal of the entry it came from.
    m_entries.removeIf([&updated](const Entry& entry) { return entry.folderKey == updated.folderKey; });
    // A folder that had only a sort order and returns to the standard one ends up without an
    // entry; one that also has a view mode keeps its entry and moves to the front.
    if (updated.sortField || updated.viewMode)
        putFirst(updated);
    save();
}

void FolderViewOptionsStore::setViewMode(const QString& path, const QString& providerID, FileViewMode mode)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    Entry updated = entryOrNew(folderKey(path, providerID));
    // The copy still carries the folder's sort order, so changing the mode does not lose it. With
    // a mode set the entry is not empty, hence no test before putFirst().
    updated.viewMode = mode;
    m_entries.removeIf([&updated](const Entry& entry) { return entry.folderKey == updated.folderKey; });
    putFirst(updated);
    save();
}

void FolderViewOptionsStore::save()
{
    StoredRecords::save<Entry>(m_defaults, optionsKey, m_entries, &Entry::toJson);
}

} // namespace Pallesk
