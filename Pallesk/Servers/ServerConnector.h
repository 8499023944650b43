#pragma once

#include "AWSSSOSettings.h"
#include "FileSystemProvider.h"
#include "JobResult.h"
#include "Jobs.h"
#include "SSHAskpassServer.h"
#include "SavedServer.h"
#include "ServerModules.h"
#include "ServerQuestionPresenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Pallesk {

class HostKeyCandidate;
struct FTPCertificate;

// The kind of saved server a provider belongs to, as the server module that made it tells; none for this
// computer (mounted SMB shares included), Docker, archives and tagged items.
[[nodiscard]] std::optional<ServerKind> serverKind(const FileSystemProvider& provider);

// Turns saved servers into connections. A server that is already connected, in any window, gives its
// connection again; otherwise the connection runs on a thread of its own, asking its questions (host keys,
// certificates, passwords) on the main thread, window-modally on window. done gets the connection or the
// error (a cancellation when the user declined a question) on the main thread, unless receiver is gone
// first. A cancelled connection stores nothing.
namespace ServerConnector {

// What connecting asks of the rest of the program. The shared services show the questions as dialogs; the
// SSH login prompter and the AWS sign-in are installed by their features, and are absent until then.
struct Services {
    std::shared_ptr<ServerQuestionPresenter> questions;
    // The answer function of ssh's prompts for one connection attempt (server name, provider id, window),
    // made on the connection's thread; absent: ssh runs without prompting.
    std::function<SSHAnswerFunction(const QString& serverName, const QString& providerID,
                                    const QPointer<QWidget>& window)>
        sshLoginPrompter;
    // Signs in to AWS single sign-on: true once signed in, false when the user gave up; throws on failure.
    // Blocks on the connection's thread and ends with CancellationError when its job is cancelled. Absent:
    // the sign-in-required error reaches the caller.
    std::function<bool(const QPointer<QWidget>& window, const AWSSSOSettings& settings)> signInWithAWSSSO;
};

[[nodiscard]] Services& services();

JobHandle connect(const SavedServer& server, QWidget* window, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done);

// The steps of connect, blocking, for a connection's thread.
[[nodiscard]] FileSystemProviderPtr connectSFTP(const SSHDestination& destination,
                                                const QPointer<QWidget>& window);
[[nodiscard]] FileSystemProviderPtr connectS3(const S3Destination& destination,
                                              const std::optional<QString>& displayName,
                                              const QPointer<QWidget>& window, bool interactive);
// The same, interactive, with a secret typed by the user instead of the keyring's.
[[nodiscard]] FileSystemProviderPtr connectS3WithSecret(const S3Destination& destination,
                                                        const std::optional<QString>& secret,
                                                        const std::optional<QString>& displayName,
                                                        const QPointer<QWidget>& window);

// The host-key question: "Trust and Connect" (default) answers 0.
[[nodiscard]] ServerQuestion hostKeyQuestion(const QString& keyTypeName, const QString& fingerprint,
                                             const QString& host);

} // namespace ServerConnector

} // namespace Pallesk
