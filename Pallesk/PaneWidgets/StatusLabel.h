#pragma once

#include <QLabel>

namespace Pallesk {

// The pane's status line: small secondary text cut off at the end when the pane is narrow; an error shows
// in red until the next status.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    void setStatus(const QString& text, bool isError);
    [[nodiscard]] const QString& fullText() const { return m_fullText; }
    [[nodiscard]] bool isShowingError() const { return m_isError; }

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_fullText;
    bool m_isError = false;
};

} // namespace Pallesk
