#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace Pallesk {

// A label of plain text that wraps at any character, so paths, checksums and other long words never widen
// the inspector. Its height follows its width.
class WrappingLabel : public QWidget {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setTextColor(const QColor& color);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace Pallesk
