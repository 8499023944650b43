#pragma once

#include <QTimer>
#include <QWidget>

namespace Pallesk {

// An indeterminate spinner: a turning arc, shown only while it runs.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter, QWidget* parent = nullptr);

    void start();
    void stop();
    [[nodiscard]] bool isSpinning() const { return m_timer.isActive(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace Pallesk
