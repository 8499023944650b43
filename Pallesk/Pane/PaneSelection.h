#pragma once

#include "FileItem.h"
#include "SelectionRanges.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QItemSelectionModel;

namespace Pallesk {

class FileListModel;
class PaneSelectionModel;

// The pane's selection: the one selection model of the rows that every view shares (PaneSelectionModel),
// kept as runs of whole rows, so selecting all of a large folder is one range and every change costs as
// much as its runs. Whether anything is selected and how much are read from the runs; the selected rows
// and items are worked out once per change of the selection or of the rows and shared by every reader
// until the next. Main thread only.
class PaneSelection {
public:
    explicit PaneSelection(FileListModel& model);
    ~PaneSelection();

    [[nodiscard]] QItemSelectionModel& selectionModel();
    // The selected rows as runs, and as rows (ascending) with their items; with every row selected the
    // items are the rows' own list.
    [[nodiscard]] const SelectionRanges::Runs& runs() const;
    [[nodiscard]] const QList<int>& rows() const;
    [[nodiscard]] const QList<FileItem>& items() const;
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] QSet<QString> paths() const;
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] bool isOneFolder() const;

    // Selects exactly these rows, as one range per run of adjacent rows, the first of them current.
    void selectRows(const QList<int>& rows);
    void selectRuns(const SelectionRanges::Runs& runs);
    // Selects exactly the rows whose items have these paths, the first of them current; answers that row.
    std::optional<int> selectPaths(const QSet<QString>& paths);
    // The rows' items change in place: the selected items are worked out again.
    void forgetItems() { m_cache = {}; }

private:
    // Each worked out when first asked for after a change.
    struct Cache {
        std::optional<QList<int>> rows;
        std::optional<QList<FileItem>> items;
    };

    FileListModel& m_model;
    std::unique_ptr<PaneSelectionModel> m_selectionModel;
    mutable Cache m_cache;
};

} // namespace Pallesk
