#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace Pallesk {

class ProgressSpinner;

// The opaque overlay that covers a pane while its folder loads or its server connects, and that shows a
// failed connection. Progress face: spinner, message, "Cancel". Failure face: warning symbol, message,
// optional detail, "OK" and "Try Again". Clicks never reach the pane beneath.
class PaneProgressView : public QWidget {
    Q_OBJECT
public:
    explicit PaneProgressView(QWidget* parent = nullptr);

    void showProgress(const QString& message, std::function<void()> cancel);
    void showFailure(const QString& message, const std::optional<QString>& detail,
                     std::function<void()> retry);
    // Hides the overlay and clears both actions; runs onHide when the overlay was showing.
    void hide();

    std::function<void()> onCancel;
    std::function<void()> onRetry;
    // Set once by the owner; runs whenever a showing overlay is hidden.
    std::function<void()> onHide;

    [[nodiscard]] ProgressSpinner* spinner() const { return m_spinner; }
    [[nodiscard]] QLabel* failureImageView() const { return m_failureImageView; }
    [[nodiscard]] QLabel* messageLabel() const { return m_messageLabel; }
    [[nodiscard]] QLabel* detailLabel() const { return m_detailLabel; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QPushButton* retryButton() const { return m_retryButton; }
    // The text last announced to assistive technology.
    [[nodiscard]] const QString& announcement() const { return m_announcement; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showFace(const QString& message, const std::optional<QString>& detail, bool isFailure);
    void cancelClicked();
    void retryClicked();

    ProgressSpinner* m_spinner;
    QLabel* m_failureImageView;
    QLabel* m_messageLabel;
    QLabel* m_detailLabel;
    QPushButton* m_cancelButton;
    QPushButton* m_retryButton;
    QString m_announcement;
};

} // namespace Pallesk
