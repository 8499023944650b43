#include "ToolbarLayoutStore.h"

#include "Defaults.h"
#include "MainToolbarItems.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Pallesk {

namespace {
const QString itemsKey = QStringLiteral("itemIdentifiers");
}

ToolbarLayoutStore::ToolbarLayoutStore(QString autosaveName, QStringList defaultItems,
                                       QStringList allowedItems)
    : m_autosaveName(std::move(autosaveName)), m_defaultItems(std::move(defaultItems)),
      m_allowedItems(std::move(allowedItems))
{}

QStringList ToolbarLayoutStore::sanitized(const QStringList& items) const
{
    QStringList kept;
    for (const auto& identifier : items) {
        if (!m_allowedItems.contains(identifier))
            continue;
        if (!MainToolbarItems::isRepeatable(identifier) && kept.contains(identifier))
            continue;
        kept.append(identifier);
    }
    return kept;
}

QStringList ToolbarLayoutStore::load() const
{
    const auto stored = Defaults::standard().dictionary(m_autosaveName);
    if (!stored || !stored->value(itemsKey).isArray())
        return m_defaultItems;
    QStringList items;
    for (const auto& element : stored->value(itemsKey).toArray()) {
        if (element.isString())
            items.append(element.toString());
    }
    return sanitized(items);
}

void ToolbarLayoutStore::save(const QStringList& items) const
{
    QJsonObject stored;
    stored.insert(itemsKey, QJsonArray::fromStringList(sanitized(items)));
    Defaults::standard().setDictionary(m_autosaveName, stored);
}

void ToolbarLayoutStore::reset() const
{
    Defaults::standard().remove(m_autosaveName);
}

} // namespace Pallesk
