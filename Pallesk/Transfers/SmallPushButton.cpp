#include "SmallPushButton.h"

#include "TransferViewStyle.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace Pallesk {

namespace {

// Room on either side of the title beyond the style's own margins.
constexpr int titlePadding = 4;

} // namespace

SmallPushButton::SmallPushButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setFont(TransferViewStyle::smallFont());
    setAutoDefault(false);
    setFocusPolicy(Qt::TabFocus);
}

QSize SmallPushButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize title = fontMetrics().size(Qt::TextShowMnemonic, text());
    // Measured as a button without a title around the title's room: the style adds its margins and frame,
    // but not its floor for titled buttons.
    option.text.clear();
    QSize size = style()->sizeFromContents(QStyle::CT_PushButton, &option, title, this);
    size.rwidth() += 2 * titlePadding;
    return size;
}

} // namespace Pallesk
