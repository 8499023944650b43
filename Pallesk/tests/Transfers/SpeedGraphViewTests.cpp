#include "SpeedGraphView.h"

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

constexpr int graphWidth = 240;

QImage drawn(const QList<double>& samples)
{
    SpeedGraphView graph;
    QPalette palette = graph.palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    graph.setPalette(palette);
    graph.resize(graphWidth, SpeedGraphView::height);
    graph.samplesInBytesPerSecond = samples;
    return graph.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The columns in which image differs from the bare background.
QList<int> drawnColumns(const QImage& image)
{
    static const QImage background = drawn({});
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background.pixel(x, y)) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

} // namespace

TEST(SpeedGraphView, FewerThanTwoSamplesOrOnlyZerosDrawTheBackgroundAlone)
{
    const QImage background = drawn({});
    // The background itself is drawn: a rounded rectangle, so the corners stay clear.
    EXPECT_NE(background.pixel(graphWidth / 2, SpeedGraphView::height / 2), background.pixel(0, 0));
    for (const auto& samples : {QList<double>{5000}, QList<double>{0, 0, 0}})
        EXPECT_EQ(drawn(samples), background) << samples.size();
}

TEST(SpeedGraphView, TwoSamplesMakeOneStepAtTheRightEdge)
{
    const auto columns = drawnColumns(drawn({1000, 2000}));
    ASSERT_FALSE(columns.isEmpty());
    // One step of the 119 that span the plot (1 point in from each side), and the pen's half width.
    const double step = (graphWidth - 2) / 119.0;
    EXPECT_GE(columns.first(), graphWidth - 1 - step - 3);
    EXPECT_GE(columns.last(), graphWidth - 3);
}

TEST(SpeedGraphView, A120SampleHistorySpansThePlot)
{
    QList<double> samples(120, 1000);
    samples[60] = 100000; // a burst: the rest lies near the bottom
    const QImage image = drawn(samples);
    const auto columns = drawnColumns(image);
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_LE(columns.first(), 2);
    EXPECT_GE(columns.last(), graphWidth - 3);
    // The burst reaches the top of the plot, 3 points below the top edge.
    const QColor top = image.pixelColor(int(1 + 60 * (graphWidth - 2) / 119.0), 3);
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.green(), 120);
}
