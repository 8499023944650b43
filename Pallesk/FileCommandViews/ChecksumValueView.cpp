/*
 * Makes a text editor behave like a label that wraps at any character and grows downwards. The
 * height comes from laying the text out a second time at the width in question, so font, wrap mode
 * and cursor width must match those of the editor, or the last line is cut off or a gap appears.
 */
#include "ChecksumValueView.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace Pallesk {

ChecksumValueView::ChecksumValueView(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setAccessibleName(text);
    // The horizontal hint is ignored so that a long checksum takes the width it is given instead
    // of demanding its full length.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Counts lines in a layout of its own, without touching the editor's. With characters 8 wide, a
// cursor of 1 and a width of 201, the room is 200, or 25 characters, so 64 characters take 3
// lines. Empty text still counts as one line.
int ChecksumValueView::lineCount(int width) const
{
    const QString text = toPlainText();
    if (text.isEmpty())
        return 1;
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    // The editor lays its text out a cursor's width narrower than the view.
    const qreal room = std::max(1, width - cursorWidth());
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

int ChecksumValueView::heightForWidth(int width) const
{
    // The margins are taken off before the wrapping is worked out and the vertical ones added
    // again afterwards.
    const QMargins margins = contentsMargins() + viewportMargins();
    return lineCount(width - margins.left() - margins.right()) * fontMetrics().lineSpacing() + margins.top() +
           margins.bottom();
}

QSize ChecksumValueView::sizeHint() const
{
    // The width of the whole text on one line. The cursor's width is added because lineCount()
    // takes it off again, which could otherwise push the last character onto a second line.
    const int width = fontMetrics().horizontalAdvance(toPlainText()) + cursorWidth();
    return {width, heightForWidth(width)};
}

QSize ChecksumValueView::minimumSizeHint() const
{
    // Four digits by one line, so a layout may make the view far narrower than its text.
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4, fontMetrics().lineSpacing()};
}

void ChecksumValueView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width may need another number of lines.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

} // namespace Pallesk
