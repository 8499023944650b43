#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace Pallesk {

// The symbol tile of preference-style screens and sheet headers: a white symbol on a square of one colour
// with rounded corners. Drawing only; screen readers pass over it, the title beside it says what it is.
class SettingsIcon : public QWidget {
    Q_OBJECT
public:
    SettingsIcon(QString symbolName, QColor color, int sideInPoints, QWidget* parent = nullptr);

    [[nodiscard]] const QString& symbolName() const { return m_symbolName; }
    [[nodiscard]] const QColor& color() const { return m_color; }
    [[nodiscard]] int sideInPoints() const { return m_side; }
    // A quarter of the side.
    [[nodiscard]] qreal cornerRadius() const { return m_side / 4.0; }
    // 0.55 of the side, rounded.
    [[nodiscard]] int symbolSide() const;

    [[nodiscard]] QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    QColor m_color;
    int m_side;
};

} // namespace Pallesk
