/*
 * Fills two callbacks of the connecting services, one answering SSH prompts and one running the
 * AWS sign-in as a flow that is waited for.
 */
#include "ServerLoginPrompts.h"

#include "ConnectionQuestions.h"
#include "SSHLoginPrompter.h"

#include <QCoreApplication>

namespace Pallesk {

void installServerLoginPrompts(ServerConnector::Services& services, AWSSignInServices signIn)
{
    services.sshLoginPrompter = [](const QString& serverName, const QString& providerID,
                                   const QPointer<QWidget>& window) -> SSHAnswerFunction {
        // Shared ownership lets every copy of the returned function use one prompter, which lives
        // until the last copy is gone.
        auto prompter = std::make_shared<const SSHLoginPrompter>(serverName, providerID, window);
        return [prompter](const SSHPrompt& prompt) { return prompter->answer(prompt); };
    };
    services.signInWithAWSSSO = [signIn](const QPointer<QWidget>& window, const AWSSSOSettings& settings) {
        return ConnectionQuestions::waitForFlow(
            [window, settings, signIn](std::function<void(JobResult<bool>&)> done) {
                // Read only when the flow starts; the QPointer gives null if the window has been
                // destroyed by then.
                return signInWithAWSSSO(window.data(), settings, QCoreApplication::instance(),
                                        std::move(done), signIn);
            });
    };
}

} // namespace Pallesk
