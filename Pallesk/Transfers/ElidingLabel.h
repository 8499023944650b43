#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

namespace Pallesk {

// A label of plain text that cuts its text to the room it gets (in the middle or at the end) instead of
// growing: one line, or up to maximumLines wrapped lines with the cut where the text would need more.
// text() and fullText() answer the whole text.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_fullText; }
    void setMaximumLines(int lines);
    // The lines as drawn at width (the current width when none is given).
    [[nodiscard]] QStringList shownLines(int width = -1) const;
    [[nodiscard]] QString shownText() const { return shownLines().join(u'\n'); }

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // text wrapped into lines of width, at word boundaries where it can and anywhere where it must.
    [[nodiscard]] QStringList wrapped(const QString& text, int width) const;

    Qt::TextElideMode m_mode;
    QString m_fullText;
    int m_maximumLines = 1;
};

} // namespace Pallesk
