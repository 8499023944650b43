#pragma once

#include <QLayout>
#include <QList>

namespace Pallesk {

// Lays its items out from the leading edge in rows as wide as the layout, starting a new row where the next
// item would not fit, so that every item stays within the width it gets. Hidden widgets take no room.
// The rows are as tall as their tallest item, with spacing() between items and between rows; the height
// follows the width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(m_items.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // The widest item: no narrower width keeps every item whole.
    [[nodiscard]] QSize minimumSize() const override;
    // Every item in one row.
    [[nodiscard]] QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (only when apply is set) and answers the height they take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};

} // namespace Pallesk
