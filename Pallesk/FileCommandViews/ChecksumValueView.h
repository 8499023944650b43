#pragma once

#include <QPlainTextEdit>

namespace Pallesk {

// One checksum as the inspector shows it: plain text in the fixed font that wraps at any character, so a
// SHA-256 never widens the section past the inspector's edge, and that stays selectable (mouse and
// keyboard) for copying. No frame, no scroll bars, the window's background; its height follows its width.
class ChecksumValueView : public QPlainTextEdit {
public:
    explicit ChecksumValueView(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The number of lines the text takes at width (tests).
    [[nodiscard]] int lineCount(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace Pallesk
