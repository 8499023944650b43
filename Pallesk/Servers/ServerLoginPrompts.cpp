#include "ServerLoginPrompts.h"

#include "AWSSignInDialog.h"
#include "ConnectionQuestions.h"
#include "SSHLoginPrompter.h"

#include <QCoreApplication>

namespace Pallesk {

void installServerLoginPrompts(ServerConnector::Services& services)
{
    services.sshLoginPrompter = [](const QString& serverName, const QString& providerID,
                                   const QPointer<QWidget>& window) -> SSHAnswerFunction {
        auto prompter = std::make_shared<const SSHLoginPrompter>(serverName, providerID, window);
        return [prompter](const SSHPrompt& prompt) { return prompter->answer(prompt); };
    };
    services.signInWithAWSSSO = [](const QPointer<QWidget>& window, const AWSSSOSettings& settings) {
        return ConnectionQuestions::waitForFlow(
            [window, settings](std::function<void(JobResult<bool>&)> done) {
                return signInWithAWSSSO(window.data(), settings, QCoreApplication::instance(), std::move(done));
            });
    };
}

} // namespace Pallesk
