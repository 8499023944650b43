#pragma once

#include "FileSortOrder.h"
#include "FileViewMode.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

class Defaults;

// The sort order and view mode the user chose per folder of each provider, most recently changed first, at
// most 500, kept in the setting "FolderViewOptions" (a JSON array; an unreadable record is skipped). A folder
// whose options are all the defaults has no entry. Main thread only.
class FolderViewOptionsStore {
public:
    static constexpr int maximumEntries = 500;

    struct Entry {
        // The provider's id, ":" and the folder path as the pane holds it.
        QString folderKey;
        std::optional<QString> sortField;
        std::optional<bool> isAscending;
        std::optional<FileViewMode> viewMode;

        friend bool operator==(const Entry&, const Entry&) = default;

        // Absent fields are left out.
        [[nodiscard]] QJsonObject toJson() const;
        // Nothing without a string folderKey, or when a present field has the wrong type or an unknown view
        // mode.
        [[nodiscard]] static std::optional<Entry> fromJson(const QJsonObject& object);
    };

    static FolderViewOptionsStore& shared();
    explicit FolderViewOptionsStore(Defaults& defaults);

    // id + ":" + path, neither normalised.
    [[nodiscard]] static QString folderKey(const QString& path, const QString& providerID);

    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    [[nodiscard]] std::optional<Entry> entry(const QString& path, const QString& providerID) const;
    // Absent without an entry, without a sort field or for an unknown one; an absent direction is ascending.
    [[nodiscard]] std::optional<FileSortOrder> sortOrder(const QString& path, const QString& providerID) const;
    // The standard order (name, ascending) clears the folder's order.
    void setSortOrder(const QString& path, const QString& providerID, const FileSortOrder& order);
    // Any view mode is kept, the one panes start with included. (Panes store nothing for the column view.)
    void setViewMode(const QString& path, const QString& providerID, FileViewMode mode);
    void save();

private:
    [[nodiscard]] Entry entryOrNew(const QString& key) const;
    void putFirst(const Entry& entry);

    Defaults& m_defaults;
    QList<Entry> m_entries;
};

} // namespace Pallesk
