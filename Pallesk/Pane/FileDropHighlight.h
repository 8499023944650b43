#pragma once

#include <QRect>

class QAbstractItemView;

namespace Pallesk {

// What a file view highlights while a drag hovers over it: nothing, the folder row (or icon) the drop would
// go into, or the whole view when the drop would go into the shown folder.
class FileDropHighlight {
public:
    enum class Kind { none, row, wholeView };

    FileDropHighlight() = default;
    [[nodiscard]] static FileDropHighlight onRow(int row) { return {Kind::row, row}; }
    [[nodiscard]] static FileDropHighlight wholeView() { return {Kind::wholeView, -1}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The highlighted row; -1 unless the kind is row.
    [[nodiscard]] int row() const { return m_row; }
    bool operator==(const FileDropHighlight& other) const = default;

private:
    FileDropHighlight(Kind kind, int row) : m_kind(kind), m_row(row) {}

    Kind m_kind = Kind::none;
    int m_row = -1;
};

// The drop highlight of a file view, for the view classes to inherit: the pane's drag and drop sets it, the
// view draws it over its rows at the end of its paintEvent.
class FileDropHighlighting {
public:
    FileDropHighlighting(const FileDropHighlighting&) = delete;
    FileDropHighlighting& operator=(const FileDropHighlighting&) = delete;

    [[nodiscard]] const FileDropHighlight& dropHighlight() const { return m_dropHighlight; }
    // Redraws the view when the highlight changes.
    void setDropHighlight(const FileDropHighlight& highlight);

protected:
    explicit FileDropHighlighting(QAbstractItemView& view) : m_view(view) {}
    virtual ~FileDropHighlighting() = default;

    // Where a highlighted row lies in the viewport: across the whole viewport, unless a view (the icon grid)
    // says otherwise.
    [[nodiscard]] virtual QRect dropHighlightRect(int row) const;
    // Draws the highlight over the viewport.
    void paintDropHighlight() const;

private:
    QAbstractItemView& m_view;
    FileDropHighlight m_dropHighlight;
};

} // namespace Pallesk
