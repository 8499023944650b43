#pragma once

#include "TransferJobTexts.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QPalette;
class QWidget;

namespace Pallesk {

// What the transfer list, the cards and the schedule popover share in their looks: fonts, the secondary and
// tertiary text colours, status symbols and tooltips that show outside text as it stands.
namespace TransferViewStyle {

// The application font at the small size (two points below the standard one).
[[nodiscard]] QFont smallFont();
// The application font at the standard size plus points, in weight.
[[nodiscard]] QFont systemFont(int extraPoints = 0, QFont::Weight weight = QFont::Normal);

[[nodiscard]] QColor secondaryTextColor(const QPalette& palette);
[[nodiscard]] QColor tertiaryTextColor(const QPalette& palette);
void setTextColor(QWidget* widget, const QColor& color);

// A job's status symbol drawn in its tint, side points square.
[[nodiscard]] QPixmap statusPixmap(const TransferStatusSymbol& symbol, const QPalette& palette, int side);

// Text for a tooltip that shows exactly as written: Qt would read text that looks like HTML as rich text.
// Empty text gives an empty tooltip (none).
[[nodiscard]] QString plainToolTip(const QString& text);

// A label that shows its text as plain text.
[[nodiscard]] QLabel* makePlainLabel(QWidget* parent = nullptr);

} // namespace TransferViewStyle

} // namespace Pallesk
