#pragma once

#include <QPushButton>

namespace Pallesk {

// A push button of the small control size: the small font, no default-button behaviour, and as wide as its
// title needs. The style's floor of 80 points for titled buttons is made for dialog buttons; a row of them
// would not fit a card in a narrow panel.
class SmallPushButton : public QPushButton {
public:
    explicit SmallPushButton(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace Pallesk
