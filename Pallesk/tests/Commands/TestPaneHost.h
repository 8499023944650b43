#pragma once

#include "FileSystemProvider.h"
#include "PaneCommandHost.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

namespace Pallesk::Testing {

// A pane for the file commands: it lists its folder on demand (sorted by name), selects rows by name, and
// records what the commands ask of it.
class TestPaneHost final : public PaneCommandHost {
public:
    TestPaneHost(FileSystemProviderPtr provider, QString path);

    FileSystemProviderPtr provider() const override { return m_provider; }
    QString currentPath() const override { return m_path; }
    QList<FileItem> items() const override { return m_items; }
    QList<int> selectedRows() const override { return m_selectedRows; }
    bool isReadOnly() const override { return readOnly; }
    bool hasFileSearch() const override { return fileSearch; }
    bool isTaggedItemsRoot() const override { return taggedItemsRoot; }
    PaneCommandHost* otherPane() const override { return other; }
    QWidget* window() const override { return m_window.data(); }
    QWidget* fileView() const override { return m_fileView.data(); }
    void setPathsToSelectAfterReload(std::optional<QSet<QString>> paths) override
    {
        pathsToSelect = std::move(paths);
    }
    void setPathToRenameAfterReload(std::optional<QString> path) override { pathToRename = std::move(path); }
    void presentError(const std::exception_ptr& error) override { errors.append(error); }
    void beginInlineRename(int row) override { renamedRows.append(row); }
    void selectRows(const QList<int>& rows) override { m_selectedRows = rows; }
    void showBatchRename() override { ++batchRenames; }

    // Lists the folder again; keeps nothing selected.
    void reload();
    // Selects the rows of these names (listing first when needed).
    void select(const QStringList& names);
    void setSelectedRows(QList<int> rows) { m_selectedRows = std::move(rows); }
    // Shows these rows instead of the listing.
    void setItems(QList<FileItem> items)
    {
        m_items = std::move(items);
        m_selectedRows.clear();
    }
    // Gives the pane a window (shown offscreen) holding its file view; without one it has none.
    void showInWindow();
    [[nodiscard]] QWidget* windowWidget() const { return m_window.data(); }

    PaneCommandHost* other = nullptr;
    bool readOnly = false;
    bool fileSearch = false;
    bool taggedItemsRoot = false;
    std::optional<QSet<QString>> pathsToSelect;
    std::optional<QString> pathToRename;
    QList<std::exception_ptr> errors;
    QList<int> renamedRows;
    int batchRenames = 0;

private:
    FileSystemProviderPtr m_provider;
    QString m_path;
    QList<FileItem> m_items;
    QList<int> m_selectedRows;
    std::unique_ptr<QWidget> m_ownedWindow;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_fileView;
};

} // namespace Pallesk::Testing
