#pragma once

#include <QString>
#include <QStringList>

namespace Pallesk {

// The saved layout of a customisable toolbar: the identifiers of its items in order, kept in the settings
// under the toolbar's autosave name. Unknown identifiers and repeats of items that may stand only once are
// dropped when read; a missing or unreadable layout gives the default one.
class ToolbarLayoutStore {
public:
    ToolbarLayoutStore(QString autosaveName, QStringList defaultItems, QStringList allowedItems);

    [[nodiscard]] QStringList load() const;
    void save(const QStringList& items) const;
    // Forgets the saved layout, so the default one applies.
    void reset() const;

    [[nodiscard]] const QString& autosaveName() const { return m_autosaveName; }
    [[nodiscard]] QStringList sanitized(const QStringList& items) const;

private:
    QString m_autosaveName;
    QStringList m_defaultItems;
    QStringList m_allowedItems;
};

} // namespace Pallesk
