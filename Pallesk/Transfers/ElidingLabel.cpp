/*
 * Keeps the whole text in the label and works out, when painting and measuring, which part of it
 * fits. shownLines does that for both paintEvent and heightForWidth, so the height asked for
 * matches the lines drawn at that width. With one line it only elides; with more it wraps the text
 * and shortens it until it keeps to the line limit.
 */
#include "ElidingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Pallesk {

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout make the label narrower than its sizeHint, which is when there is
    // something to elide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidingLabel::setFullText(const QString& text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    setText(text);
    update();
}

void ElidingLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
    updateGeometry();
}

QStringList ElidingLabel::wrapped(const QString& text, int width) const
{
    QStringList lines;
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidingLabel::shownLines(int width) const
{
    if (width < 0)
        width = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    if (m_maximumLines == 1 || m_fullText.isEmpty())
        return {metrics.elidedText(m_fullText, m_mode, width)};
    QStringList lines = wrapped(m_fullText, width);
    // Too long: cut the text to a little less room than the lines hold, until it wraps into them.
    for (int room = m_maximumLines * width; lines.size() > m_maximumLines && room > 0;
         room -= std::max(1, width / 8)) {
        // Word wrapping leaves gaps at line ends, so text as long as all the lines together can
        // still need one more. For two lines of 200 pixels the room starts at 400 and drops by 25
        // a pass (375, 350). Each pass elides the full text anew, so cuts do not pile up.
        lines = wrapped(metrics.elidedText(m_fullText, m_mode, room), width);
    }
    // Room can run out before the text fits, as in a very narrow label; the extra lines are then
    // dropped.
    if (lines.size() > m_maximumLines)
        lines = lines.mid(0, m_maximumLines);
    return lines;
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height() + contentsMargins().top() + contentsMargins().bottom()};
}

QSize ElidingLabel::sizeHint() const
{
    // The real advance rounded up: the rounded whole-pixel advance can fall short of it, and eliding at that
    // width would cut the last letters of a label given just its hint.
    const auto margins = contentsMargins();
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText)));
    return {width + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

int ElidingLabel::heightForWidth(int width) const
{
    const auto margins = contentsMargins();
    // A negative width would make shownLines use the label's current width, so the room is kept at
    // 1 or more.
    const int lines = int(shownLines(std::max(1, width - margins.left() - margins.right())).size());
    return std::max(1, lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_maximumLines == 1) {
        style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                              isEnabled(), shownLines().value(0), foregroundRole());
        return;
    }
    // Wrapped lines are stacked from the top, each in a strip one lineSpacing high, so vertical
    // alignment works only within a strip.
    QRect line = contentsRect();
    line.setHeight(fontMetrics().lineSpacing());
    for (const QString& text : shownLines()) {
        style()->drawItemText(&painter, line, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                              text, foregroundRole());
        line.translate(0, fontMetrics().lineSpacing());
    }
}

} // namespace Pallesk
