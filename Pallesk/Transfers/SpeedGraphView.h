#pragma once

#include <QList>
#include <QWidget>

namespace Pallesk {

// The recent speed of one job as a small filled line graph: one sample a second, the newest at the right
// edge of the plot, sampleCapacity samples across its width, scaled to the largest sample shown. No axes or
// labels; the card writes the speeds as text.
class SpeedGraphView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 48;
    static constexpr double cornerRadius = 6;

    explicit SpeedGraphView(QWidget* parent = nullptr);

    // Speeds in bytes per second, oldest first. The owner sets them and asks for a redraw (update()).
    QList<double> samplesInBytesPerSecond;
    int sampleCapacity = 120;

    // The rectangle the samples are drawn in: the bounds inset 1 point left and right, 3 top and bottom.
    [[nodiscard]] QRectF plotRect() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Pallesk
