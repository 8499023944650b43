#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

namespace Pallesk {

class ColumnsContainerView;
class FileColumn;

// The column view of a pane: a horizontally scrolling strip of fixed-width columns, one per folder level
// (ancestor columns, the current column, and a preview column for one selected folder). The container is as
// wide as the columns or as the view, whichever is wider, so a strip that fits never scrolls.
class FileColumnsView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int columnPitch = 230;
    static constexpr int columnWidth = 229;

    explicit FileColumnsView(QWidget* parent = nullptr);

    [[nodiscard]] ColumnsContainerView* columnsContainer() const { return m_container; }
    [[nodiscard]] QList<FileColumn*> columns() const;

    // Shows the new columns in order: lists of old columns that are not among them leave the strip (and end
    // their columns), new ones enter it; then lays out.
    void setColumns(const QList<FileColumn*>& columns);
    void layoutColumns();
    // Scrolls the last column into view.
    void scrollToLastColumn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColumnsContainerView* m_container;
    QList<QPointer<FileColumn>> m_columns;
};

} // namespace Pallesk
