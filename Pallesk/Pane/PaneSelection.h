#pragma once

#include "FileItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QItemSelectionModel;

namespace Pallesk {

class FileListModel;

// The pane's selection: the one selection model of the rows that every view shares, kept as whole-row
// ranges (SelectionRanges), so selecting all of a large folder is one range. Whether anything is selected
// and how much are read from the ranges; the selected rows and items are worked out once per change of the
// selection or of the rows and shared by every reader until the next. Main thread only.
class PaneSelection {
public:
    explicit PaneSelection(FileListModel& model);
    ~PaneSelection();

    [[nodiscard]] QItemSelectionModel& selectionModel() { return *m_selectionModel; }
    // The selected rows (ascending) and their items; with every row selected the items are the rows' own
    // list.
    [[nodiscard]] const QList<int>& rows() const;
    [[nodiscard]] const QList<FileItem>& items() const;
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] QSet<QString> paths() const;
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] bool isOneFolder() const;

    // Selects exactly these rows, as one range per run of adjacent rows, the first of them current.
    void selectRows(const QList<int>& rows);
    // Selects exactly the rows whose items have these paths, the first of them current; answers that row.
    std::optional<int> selectPaths(const QSet<QString>& paths);
    // The rows' items change in place: the selected items are worked out again.
    void forgetItems() { m_cache.reset(); }

private:
    struct Cache {
        QList<int> rows;
        QList<FileItem> items;
    };
    const Cache& cache() const;

    FileListModel& m_model;
    std::unique_ptr<QItemSelectionModel> m_selectionModel;
    mutable std::optional<Cache> m_cache;
};

} // namespace Pallesk
