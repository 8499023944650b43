#pragma once

#include "Defaults.h"
#include "NotificationCenter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

namespace Pallesk::StoredRecords {

// Decodes a list of records kept as a JSON array in one key, record by record: an unreadable record is
// skipped, never the whole list. A missing or mistyped key gives the empty list.
template <class T>
QList<T> load(const Defaults& defaults, const QString& key,
              const std::function<std::optional<T>(const QJsonObject&)>& fromJson)
{
    QList<T> records;
    const auto stored = defaults.array(key);
    if (!stored)
        return records;
    for (const auto& element : *stored) {
        if (!element.isObject())
            continue;
        if (auto record = fromJson(element.toObject()))
            records.append(std::move(*record));
    }
    return records;
}

// The readable records of a list and the elements that could not be read, kept as they were stored.
template <class T> struct LoadedRecords {
    QList<T> records;
    QJsonArray unreadable;
};

// As load(), keeping every element that is not a readable record, so that a save can write it back
// unchanged (a record of a newer version, say, is then never lost).
template <class T>
LoadedRecords<T> loadKeepingUnreadable(const Defaults& defaults, const QString& key,
                                       const std::function<std::optional<T>(const QJsonObject&)>& fromJson)
{
    LoadedRecords<T> loaded;
    const auto stored = defaults.array(key);
    if (!stored)
        return loaded;
    for (const auto& element : *stored) {
        std::optional<T> record;
        if (element.isObject())
            record = fromJson(element.toObject());
        if (record)
            loaded.records.append(std::move(*record));
        else
            loaded.unreadable.append(element);
    }
    return loaded;
}

// Saves records as a JSON array in one key, followed by the unreadable elements kept from loading, then posts
// notificationName (when given).
template <class T>
void save(Defaults& defaults, const QString& key, const QList<T>& records,
          const std::function<QJsonObject(const T&)>& toJson, const QString& notificationName = {},
          QObject* sender = nullptr, const QJsonArray& unreadable = {})
{
    QJsonArray array;
    for (const auto& record : records)
        array.append(toJson(record));
    for (const auto& element : unreadable)
        array.append(element);
    defaults.setArray(key, array);
    if (!notificationName.isEmpty())
        NotificationCenter::shared().post(notificationName, sender);
}

} // namespace Pallesk::StoredRecords
