#pragma once

#include <QLabel>
#include <QString>

namespace Pallesk {

// A one-line label of plain text that cuts its text to the width it gets (in the middle or at the end)
// instead of growing; text() answers the whole text.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_fullText; }
    // The text as drawn at the current width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
    QString m_fullText;
};

} // namespace Pallesk
