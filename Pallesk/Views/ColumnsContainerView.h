#pragma once

#include <QWidget>

namespace Pallesk {

// The document of the column strip: the columns' lists are its children; it paints the background and a
// one-point separator after each column.
class ColumnsContainerView : public QWidget {
    Q_OBJECT
public:
    explicit ColumnsContainerView(QWidget* parent = nullptr);

    [[nodiscard]] int columnCount() const { return m_columnCount; }
    void setColumnCount(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_columnCount = 0;
};

} // namespace Pallesk
