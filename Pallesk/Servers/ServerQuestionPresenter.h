#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

// A yes-or-no question asked while connecting (a host key, a certificate): its texts and buttons.
struct ServerQuestion {
    bool isCritical = false;
    QString messageText;
    QString informativeText;
    // In order; the answer is the index of the chosen one.
    QStringList buttons;
    int defaultButton = 0;

    friend bool operator==(const ServerQuestion&, const ServerQuestion&) = default;
};

// The password prompt: a masked field and "Remember in Keyring", ticked at first; "Connect" (default),
// "Cancel".
struct PasswordQuestion {
    QString messageText;
    QString informativeText;

    friend bool operator==(const PasswordQuestion&, const PasswordQuestion&) = default;
};

struct PasswordAnswer {
    QString password;
    bool remember = true;

    friend bool operator==(const PasswordAnswer&, const PasswordAnswer&) = default;
};

// Shows the questions of connecting, window-modally on window or application-modally without one. Main
// thread only; an answer comes later on the main thread. The returned closure withdraws the question (the
// connection was cancelled); the answer is then never given. Tests answer with a script of their own.
class ServerQuestionPresenter {
public:
    virtual ~ServerQuestionPresenter() = default;

    // Answers the index of the chosen button, or -1 when the dialog was closed.
    virtual std::function<void()> ask(const ServerQuestion& question, QWidget* window,
                                      std::function<void(int button)> answer) = 0;
    // Answers none when the user cancelled.
    virtual std::function<void()> askPassword(const PasswordQuestion& question, QWidget* window,
                                              std::function<void(std::optional<PasswordAnswer>)> answer) = 0;
};

} // namespace Pallesk
