#pragma once

#include "SSHAskpassServer.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace Pallesk {

// The application's answerer of ssh's login questions, shared by everything that runs ssh for a server:
// connecting (the SFTP kind) and the scripts run on a server (extracting archives there). The application
// installs it at launch (the SFTP kind's installLoginPrompts); while none is installed ssh runs without
// prompting. Set on the main thread before the first connection, read on connection threads.
namespace SSHLoginPrompts {

// The answer function of ssh's prompts for one server (its name as the user knows it, the provider's id),
// shown on the window; made on the connection's thread.
using Prompter = std::function<SSHAnswerFunction(const QString& serverName, const QString& providerID,
                                                 const QPointer<QWidget>& window)>;
[[nodiscard]] Prompter& installed();

} // namespace SSHLoginPrompts

} // namespace Pallesk
