#pragma once

#include "FeedbackKind.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QStackedWidget;

namespace Pallesk {

class ElidingLabel;
class FeedbackModel;
class SettingsIcon;

// The feedback form over its model, 480 wide: a header with the kind's symbol tile and the kind picker,
// the message (the kind's prompt as its placeholder) and the optional e-mail with a note of what else is
// sent; then Cancel and Send (Ctrl+Return), a spinner while sending, and the thanks with Done once sent.
// A failure shows its text beside the buttons, in at most two lines (cut at the end, the whole text in its
// tool tip), with everything typed still there. Once sent, Return presses Done. Main thread only.
class FeedbackView : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackView(FeedbackModel& model, QWidget* parent = nullptr);

    // Closes the window (Cancel and Done).
    std::function<void()> onClose;

    [[nodiscard]] QPushButton* kindButton(FeedbackKind kind) const;
    [[nodiscard]] SettingsIcon* kindIcon() const { return m_icon; }
    [[nodiscard]] QPlainTextEdit* messageField() const { return m_messageField; }
    [[nodiscard]] QLineEdit* emailField() const { return m_emailField; }
    [[nodiscard]] QLabel* footnote() const { return m_footnote; }
    [[nodiscard]] ElidingLabel* failureLabel() const { return m_failureLabel; }
    [[nodiscard]] QLabel* thanksLabel() const { return m_thanksText; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QPushButton* sendButton() const { return m_sendButton; }
    [[nodiscard]] QPushButton* doneButton() const { return m_doneButton; }
    [[nodiscard]] QWidget* sendingRow() const { return m_sendingRow; }
    [[nodiscard]] QWidget* formPart() const { return m_form; }

private:
    void refresh();
    [[nodiscard]] QWidget* makeHeaderAndForm();
    [[nodiscard]] QWidget* makeThanks();
    [[nodiscard]] QWidget* makeBottomBar();

    FeedbackModel& m_model;
    SettingsIcon* m_icon = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_formFields = nullptr;
    QWidget* m_thanks = nullptr;
    QPlainTextEdit* m_messageField = nullptr;
    QLineEdit* m_emailField = nullptr;
    QLabel* m_footnote = nullptr;
    QLabel* m_thanksText = nullptr;
    QWidget* m_failureRow = nullptr;
    ElidingLabel* m_failureLabel = nullptr;
    QWidget* m_sendingRow = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_doneButton = nullptr;
    QList<QShortcut*> m_doneShortcuts;
};

} // namespace Pallesk
