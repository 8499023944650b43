#pragma once

#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace Pallesk {

class ElidingLabel;

// One row of a palette: an item (image, title with its matched characters in bold, detail and shortcut at
// the right), a section header or a note of up to two lines. Only choosable rows can be highlighted,
// hovered or clicked; hovering is the pointer moving over the row (not a row appearing under a resting
// pointer), and a click acts on release inside the row. The highlight is a rounded rectangle in the
// selection colour, with the texts in the selected-text colour. The title is drawn with text-layout
// formats, never as rich text, so a title such as "<b>x</b>" shows as named. Main thread only.
class PaletteRowView : public QWidget {
    Q_OBJECT
public:
    enum class Style { item, header, note };

    PaletteRowView(const QString& title, const QList<qint64>& matchedOffsets, const QIcon& image,
                   const QString& detail, const QString& shortcut, bool isChoosable,
                   QWidget* parent = nullptr);
    [[nodiscard]] static PaletteRowView* header(const QString& text);
    [[nodiscard]] static PaletteRowView* note(const QString& text);

    std::function<void()> onHover;
    std::function<void()> onClick;

    [[nodiscard]] Style style() const { return m_style; }
    [[nodiscard]] bool isChoosable() const { return m_isChoosable; }
    [[nodiscard]] bool isHighlighted() const { return m_isHighlighted; }
    void setHighlighted(bool isHighlighted);
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QSet<qint64>& matchedOffsets() const { return m_matchedOffsets; }
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QString shortcut() const;

    // The title's characters (grapheme clusters) with whether each is drawn bold.
    [[nodiscard]] QList<std::pair<QString, bool>> titleRuns() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PaletteRowView(Style style, const QString& title, QWidget* parent);
    void applyColors();
    void layOutItem();
    void leavePointerToRow();

    Style m_style;
    bool m_isChoosable = false;
    bool m_isHighlighted = false;
    QString m_title;
    QSet<qint64> m_matchedOffsets;
    QWidget* m_titleView = nullptr;
    QLabel* m_imageView = nullptr;
    ElidingLabel* m_detailLabel = nullptr;
    QLabel* m_shortcutLabel = nullptr;
    QLabel* m_noteLabel = nullptr;
};

} // namespace Pallesk
