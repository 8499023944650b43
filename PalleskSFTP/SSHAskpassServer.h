#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

// One of ssh's password or passphrase prompts; isRepeated when the same text already came to this server.
struct SSHPrompt {
    QString text;
    bool isRepeated = false;

    friend bool operator==(const SSHPrompt&, const SSHPrompt&) = default;
};

// Answers one prompt, or nothing when the user declined or no answer exists. Called on a worker thread of
// its own per prompt; it may block while it asks the user.
using SSHAnswerFunction = std::function<std::optional<QString>(const SSHPrompt&)>;

class SSHAskpassServer;

// How ssh children of a connection attempt ask their questions: ssh runs askpassExecutablePath (this
// executable) as its prompt program, which relays each prompt to the running server.
struct SSHPrompting {
    QString askpassExecutablePath;
    SSHAnswerFunction answer;

    // The whole environment for an ssh child that may prompt through server, or nothing (the child then
    // inherits this process's environment) when either is absent.
    [[nodiscard]] static std::optional<QHash<QString, QString>> environment(const SSHPrompting* prompting,
                                                                            const SSHAskpassServer* server);
    // This process's own executable, for askpassExecutablePath.
    [[nodiscard]] static QString ownExecutablePath();
};

// The listening end of the prompt bridge: a Unix-domain socket in a private folder of its own, answering each
// prompt through the answer function. Connections from another user are dropped unread. The folder and
// socket exist until stop() (or destruction); answers in flight when it stops are still delivered.
class SSHAskpassServer {
public:
    // Throws an Error when the folder or the listening socket cannot be made (nothing is left behind).
    explicit SSHAskpassServer(SSHAnswerFunction answer);
    ~SSHAskpassServer();
    SSHAskpassServer(const SSHAskpassServer&) = delete;
    SSHAskpassServer& operator=(const SSHAskpassServer&) = delete;

    [[nodiscard]] const QString& socketPath() const { return m_socketPath; }
    [[nodiscard]] const QString& folderPath() const { return m_folderPath; }

    // Stops accepting and removes the folder; later calls do nothing.
    void stop();

    // Sun paths hold this many bytes before their terminating zero.
    static constexpr int maximumSocketPathBytes = 107;
    // A listening socket bound at path, or -1 (a path longer than the maximum included).
    [[nodiscard]] static int makeListeningSocket(const QByteArray& path);

private:
    struct State;
    void acceptLoop();

    QString m_folderPath;
    QString m_socketPath;
    std::shared_ptr<State> m_state;
};

} // namespace Pallesk
