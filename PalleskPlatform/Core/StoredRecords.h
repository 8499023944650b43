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

// Saves records as a JSON array in one key, then posts notificationName (when given).
template <class T>
void save(Defaults& defaults, const QString& key, const QList<T>& records,
          const std::function<QJsonObject(const T&)>& toJson, const QString& notificationName = {},
          QObject* sender = nullptr)
{
    QJsonArray array;
    for (const auto& record : records)
        array.append(toJson(record));
    defaults.setArray(key, array);
    if (!notificationName.isEmpty())
        NotificationCenter::shared().post(notificationName, sender);
}

} // namespace Pallesk::StoredRecords
