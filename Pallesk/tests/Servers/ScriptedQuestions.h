#pragma once

#include "ServerConnector.h"
#include "ServerQuestionPresenter.h"

#include <QList>
#include <QMutex>

#include <deque>

namespace Pallesk::Testing {

// Answers connecting's questions from a script, in order, and keeps every question asked. A question with no
// scripted answer left is declined (the dialog closed, or the prompt cancelled).
class ScriptedQuestions final : public ServerQuestionPresenter {
public:
    std::deque<int> buttons;
    std::deque<std::optional<PasswordAnswer>> passwords;
    QList<ServerQuestion> asked;
    QList<PasswordQuestion> passwordsAsked;
    // When set, questions are left open until withdrawn (to cancel a connection while it asks).
    bool leaveOpen = false;
    int withdrawn = 0;

    std::function<void()> ask(const ServerQuestion& question, QWidget*,
                              std::function<void(int)> answer) override
    {
        asked.append(question);
        if (leaveOpen)
            return [this] { ++withdrawn; };
        int button = -1;
        if (!buttons.empty()) {
            button = buttons.front();
            buttons.pop_front();
        }
        answer(button);
        return [] {};
    }

    std::function<void()> askPassword(const PasswordQuestion& question, QWidget*,
                                      std::function<void(std::optional<PasswordAnswer>)> answer) override
    {
        passwordsAsked.append(question);
        if (leaveOpen)
            return [this] { ++withdrawn; };
        std::optional<PasswordAnswer> password;
        if (!passwords.empty()) {
            password = passwords.front();
            passwords.pop_front();
        }
        answer(password);
        return [] {};
    }
};

// Installs a script as the connector's questions for the life of a test, restoring the dialogs after.
class ScriptedQuestionsScope {
public:
    ScriptedQuestionsScope() : m_previous(ServerConnector::services().questions)
    {
        ServerConnector::services().questions = questions;
    }
    ~ScriptedQuestionsScope() { ServerConnector::services().questions = m_previous; }

    std::shared_ptr<ScriptedQuestions> questions = std::make_shared<ScriptedQuestions>();

private:
    std::shared_ptr<ServerQuestionPresenter> m_previous;
};

} // namespace Pallesk::Testing
