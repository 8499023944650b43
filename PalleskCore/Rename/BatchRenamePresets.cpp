/*
 * Keeps named rename presets as JSON in Defaults, reading the whole list and writing it back for
 * each change. load hands out the readable records; save and remove read the list afresh, change
 * the records in memory and pass them to store along with the unreadable elements. fromJson and
 * toJson convert one element and leave the rules part to BatchRenameRules.
 */
#include "BatchRenamePresets.h"

#include "Defaults.h"
#include "StoredRecords.h"
#include "UnicodeText.h"

namespace Pallesk::BatchRenamePresets {
namespace {

// An element is taken whole or not at all: a name that is no string, or rules that
// BatchRenameRules rejects, never yield a preset with partly default rules.
std::optional<BatchRenamePreset> fromJson(const QJsonObject& object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue rules = object.value(QStringLiteral("rules"));
    if (!name.isString() || !rules.isObject())
        return std::nullopt;
    auto read = BatchRenameRules::fromJson(rules.toObject());
    if (!read)
        return std::nullopt;
    return BatchRenamePreset{name.toString(), *read};
}

QJsonObject toJson(const BatchRenamePreset& preset)
{
    return {{QStringLiteral("name"), preset.name}, {QStringLiteral("rules"), preset.rules.toJson()}};
}

StoredRecords::LoadedRecords<BatchRenamePreset> loaded(const Defaults& defaults)
{
    return StoredRecords::loadKeepingUnreadable<BatchRenamePreset>(defaults, QLatin1String(defaultsKey),
                                                                   &fromJson);
}

void store(Defaults& defaults, const StoredRecords::LoadedRecords<BatchRenamePreset>& list)
{
    // list.unreadable must go along, or this write would drop the elements that fromJson rejected.
    StoredRecords::save<BatchRenamePreset>(defaults, QLatin1String(defaultsKey), list.records, &toJson, {},
                                           nullptr, list.unreadable);
}

} // namespace

QList<BatchRenamePreset> load(const Defaults& defaults)
{
    return loaded(defaults).records;
}

void save(Defaults& defaults, const QString& name, const BatchRenameRules& rules)
{
    auto list = loaded(defaults);
    const auto found = std::find_if(list.records.begin(), list.records.end(), [&](const auto& preset) {
        return UnicodeText::canonicallyEqual(preset.name, name);
    });
    // Assigning to the found element keeps its place in the list and also takes over the new
    // spelling of the name, which may differ in code points.
    if (found != list.records.end())
        *found = {name, rules};
    else
        list.records.append({name, rules});
    store(defaults, list);
}

void remove(Defaults& defaults, const QString& name)
{
    auto list = loaded(defaults);
    list.records.removeIf(
        [&](const auto& preset) { return UnicodeText::canonicallyEqual(preset.name, name); });
    store(defaults, list);
}

} // namespace Pallesk::BatchRenamePresets
