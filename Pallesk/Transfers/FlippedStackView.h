#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace Pallesk {

// A vertical stack of views that fills a scroll area from the top: its arranged views sit at the top in
// order, and whatever room is left stays below the last one. Used as the document of a QScrollArea (set
// widgetResizable, so the stack is as wide as the viewport and each view as wide as the stack).
class FlippedStackView : public QWidget {
    Q_OBJECT
public:
    explicit FlippedStackView(int spacing, QWidget* parent = nullptr);

    [[nodiscard]] const QList<QWidget*>& arrangedViews() const { return m_views; }
    void addArrangedView(QWidget* view);
    // Puts view at index, moving it there when it is already arranged.
    void insertArrangedView(int index, QWidget* view);
    // Takes view out of the stack and deletes it.
    void removeArrangedView(QWidget* view);
    // The height the arranged views need, spacing included.
    [[nodiscard]] int fittingHeight() const;

private:
    QVBoxLayout* m_layout;
    QList<QWidget*> m_views;
};

} // namespace Pallesk
