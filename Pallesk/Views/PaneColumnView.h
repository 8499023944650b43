#pragma once

#include "FileColumn.h"

#include <QObject>
#include <QPointer>

namespace Pallesk {

class ColumnViewHost;
class FileColumnsView;

// Feeds the column view from its pane: builds the ancestor columns from the provider's root down to the
// shown folder, mirrors the pane's rows and selection in the current column, shows the one selected folder
// in a preview column, loads the listings the pane has not cached, and turns clicks and arrow keys into the
// pane's navigation. Main thread only.
class PaneColumnView : public QObject {
    Q_OBJECT
public:
    explicit PaneColumnView(ColumnViewHost& host, QWidget* parentForView = nullptr);
    ~PaneColumnView() override;

    [[nodiscard]] FileColumnsView* columnsView() const { return m_view; }
    [[nodiscard]] FileColumn* currentColumn() const { return m_current.data(); }

    // Full rebuild from the pane's folder, rows and selection (columns mode only).
    void updateColumnView();
    // Selection-only refresh: keeps the ancestor columns, changes only the preview column.
    void syncColumnSelection();
    void scrollColumnRowToVisible(int row);

    // The rows shown for a folder's listing: hidden items only when the pane shows them, sorted like the
    // pane.
    [[nodiscard]] QList<FileItem> visibleColumnItems(const QList<FileItem>& listing) const;

    // Actions of the current column (also reached through its keys and clicks).
    void moveIntoColumnSelection();
    void moveOutOfColumn();
    void openColumnFolder(FileColumn* column, int row);

Q_SIGNALS:
    // A column got its listing from the provider (tests).
    void columnLoaded(FileColumn* column);

private:
    QList<FileColumn*> ancestorColumns();
    QList<FileColumn*> previewColumns();
    FileColumn* makeColumn(FileColumn::Role role, const QString& folder);
    void loadColumn(FileColumn* column, const QString& selectPath);
    void wireColumn(FileColumn* column);
    void showColumns(QList<FileColumn*> columns);

    ColumnViewHost& m_host;
    QPointer<FileColumnsView> m_view;
    QPointer<FileColumn> m_current;
};

} // namespace Pallesk
