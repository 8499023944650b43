#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace Pallesk {

class PaletteRowView;

// The floating keyboard palette over a pane's file list: a field with a symbol, a line, and rows under it.
// The base owns the field, the rows, the highlight and the keys; subclasses supply the rows and what the
// keys do through the virtual hooks. In the field, Down and Up step the highlight over the choosable rows
// (headers and notes are skipped, the ends stop it), Return chooses the highlighted row (and is consumed
// without one), Tab completes (before the focus chain sees it) and Escape cancels. The palette reports one
// outcome: a chosen row, Escape (cancel) or the end of editing (endEditing), which is the field's focus
// moving to another widget; a deactivated window or a popup does not end it. isClosing keeps a second
// outcome from being reported. Placed by place() over an area of its parent, 440 px wide where there is
// room and 12 px from the area's sides and bottom, and placed again when the area changes. Main thread.
class PaletteView : public QFrame {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 440;
    static constexpr int margin = 12;

    ~PaletteView() override;

    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] const QList<PaletteRowView*>& rowViews() const { return m_rowViews; }
    [[nodiscard]] std::optional<int> highlightedIndex() const { return m_highlightedIndex; }
    [[nodiscard]] bool isClosing() const { return m_isClosing; }
    void setClosing() { m_isClosing = true; }

    // Focus the field, select its text, compute the rows.
    virtual void beginEditing();
    // Cancel background work before the palette goes.
    virtual void stopWork() {}

    // Shows the palette as a child of host over area (a descendant of host or host itself), its top
    // topOffset below the area's top, and follows the area's size from now on.
    void place(QWidget* host, QWidget* area, int topOffset);

    // Replaces the rows; keeps the highlight at keep when that names a choosable row, else on the first
    // choosable row. Does not call highlightDidChange.
    void reloadRowViews(const QList<PaletteRowView*>& rows, std::optional<int> keep = std::nullopt);
    // Hover and arrow keys: nothing for an index that is out of range, not choosable or already highlighted.
    void highlightRow(int index);
    void moveHighlight(int delta);

protected:
    PaletteView(const QString& symbolName, const QString& placeholder, const QString& accessibleTitle,
                QWidget* parent = nullptr);

    virtual void updateRows() {}
    virtual void highlightDidChange() {}
    virtual void chooseRow(int index) { (void)index; }
    virtual void cancel() {}
    virtual void completeText() {}
    virtual void endEditing() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // A key of the field; true when the palette took it.
    bool handleKey(int key);
    void applyHighlight();
    void focusChanged(QWidget* old, QWidget* now);
    void reposition();

    QLineEdit* m_field = nullptr;
    QLabel* m_symbol = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<PaletteRowView*> m_rowViews;
    std::optional<int> m_highlightedIndex;
    bool m_isClosing = false;
    QPointer<QWidget> m_area;
    int m_topOffset = 0;
};

} // namespace Pallesk
