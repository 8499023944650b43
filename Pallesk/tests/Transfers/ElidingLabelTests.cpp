/*
 * Checks that a label shortens its text only when it can't fit the lines and width allowed. The
 * first test lays out text in one line and then in two, at a fixed width or one measured with the
 * label's own font. The second feeds the width of the size hint back into the layout and expects
 * the text whole.
 */
#include "ElidingLabel.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(ElidingLabel, CutsInTheMiddleToTheLinesItMayUse)
{
    const QString longText =
        QStringLiteral("Copying “a-very-long-file-name-that-goes-on-and-on.tar.gz” to “Downloads”");
    ElidingLabel oneLine(Qt::ElideMiddle);
    oneLine.setFullText(longText);
    const auto cut = oneLine.shownLines(120);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.first().contains(u'…'));
    EXPECT_TRUE(cut.first().startsWith(QStringLiteral("Copying")));
    EXPECT_LE(oneLine.fontMetrics().horizontalAdvance(cut.first()), 120);

    ElidingLabel twoLines(Qt::ElideMiddle);
    twoLines.setMaximumLines(2);
    twoLines.setFullText(QStringLiteral("Copying “big.bin” to “Downloads”"));
    // Room for the first three words and 4 pixels more, too little for “Downloads”, so the text
    // must wrap there. The space at the break belongs to neither line, which is why joining with a
    // space gives the full text back.
    const int width = twoLines.fontMetrics().horizontalAdvance(QStringLiteral("Copying “big.bin” to ")) + 4;
    // Whole in two lines, wrapped at a word.
    EXPECT_EQ(twoLines.shownLines(width).join(u' '), twoLines.fullText());
    EXPECT_EQ(twoLines.shownLines(width).size(), 2);
    EXPECT_EQ(twoLines.heightForWidth(width), 2 * twoLines.fontMetrics().lineSpacing());
    // Too long for two: cut in the middle, still two lines, ends kept.
    twoLines.setFullText(longText);
    const auto lines = twoLines.shownLines(120);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.join(QString()).contains(u'…'));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("“Downloads”")));
    // Cutting affects only the shown lines; text() still returns the whole string.
    EXPECT_EQ(twoLines.text(), longText);
}

TEST(ElidingLabel, ItsSizeHintHoldsTheWholeText)
{
    // The hint is the text's real (fractional) advance rounded up: a label at its hint is never cut.
    ElidingLabel label(Qt::ElideRight);
    QFont small = label.font();
    small.setPointSizeF(small.pointSizeF() - 2);
    for (const QFont& font : {label.font(), small}) {
        label.setFont(font);
        for (const char* text :
             {"6 bytes of 6 bytes — 100%", "503.3 MB of 1.2 GB — 41%", "Less than a minute left",
              "2 KB/s  ·  peak 3 KB/s", "iiiiiiiiiiiiiiiiiiii.", "W"}) {
            label.setFullText(QString::fromUtf8(text));
            EXPECT_EQ(label.shownLines(label.sizeHint().width()), QStringList{label.fullText()})
                << text << " at " << font.pointSizeF();
        }
    }
}
