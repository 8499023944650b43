#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

namespace Pallesk::Testing {

// A one-shot stand-in for the running application's prompt socket: accepts one connection on a Unix-domain
// socket, reads the prompt to its end, answers with the given reply and closes.
class PromptResponder {
public:
    PromptResponder(const QString& socketPath, QByteArray reply);
    ~PromptResponder();
    PromptResponder(const PromptResponder&) = delete;
    PromptResponder& operator=(const PromptResponder&) = delete;

    // Waits for the exchange to end and answers the prompt received (empty when none came).
    QByteArray receivedPrompt();
    [[nodiscard]] bool isListening() const { return m_listener >= 0; }

private:
    int m_listener = -1;
    QByteArray m_prompt;
    std::thread m_thread;
};

} // namespace Pallesk::Testing
