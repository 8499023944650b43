#pragma once

#include "SSHAskpassServer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace Pallesk {

// What one of ssh's questions asks for.
struct SSHPromptKind {
    enum class Kind { password, passphrase, other };

    Kind kind = Kind::other;
    // password: whose password (the login the prompt names, else the server's name); passphrase: the key
    // file's name without its folders, when the prompt names a key file; other: none.
    std::optional<QString> name;

    friend bool operator==(const SSHPromptKind&, const SSHPromptKind&) = default;
};

// Answers the questions of the ssh children of one connection attempt: from the keyring when an answer is
// remembered there, otherwise by asking the user in a sheet on the window that started the connection (a
// modal box once that window has closed), which can remember the answer.
//
// Answers are kept under SSHDestination::keyringService. The account is the prompt text exactly as
// ssh printed it when the text names the login (ssh's own "user@host's password:" and the
// "(user@host) Password:" form of server questions) or the key file, so the answer is shared per login and
// per key. A password or passphrase question that names neither is kept under the provider's id, a line feed
// and the text, so its answer is only ever given to the same server. Other questions are never kept.
class SSHLoginPrompter {
public:
    // serverName: the server as the user knows it (the destination's display name); providerID: the id of the
    // provider being connected; window: where to show the sheet (not kept alive; only read on the main
    // thread). Made on any thread.
    SSHLoginPrompter(QString serverName, QString providerID, QPointer<QWidget> window);

    [[nodiscard]] const QString& serverName() const { return m_serverName; }
    [[nodiscard]] const QString& providerID() const { return m_providerID; }

    // The answer to one prompt, or none when the user cancelled. A repeated prompt (its last answer was
    // refused) forgets the remembered answer and asks again. Blocks the calling thread, which must not be the
    // main thread, while the keyring is read and the user answers; the sheet runs on the main thread.
    [[nodiscard]] std::optional<QString> answer(const SSHPrompt& prompt) const;

    // The prompting for the ssh children of this attempt: askpassExecutable as the prompt program and this
    // prompter's answer. None when there is no prompt program.
    [[nodiscard]] static std::optional<SSHPrompting>
    prompting(std::shared_ptr<const SSHLoginPrompter> prompter,
              const QString& askpassExecutable = SSHPrompting::ownExecutablePath());

    // What a prompt asks for, decided by its text alone; serverName stands in for a password prompt that
    // names no login.
    [[nodiscard]] static SSHPromptKind parsePrompt(const QString& text, const QString& serverName);

    // The keyring account of a prompt's answer under the rule above; none for a question that is never kept.
    [[nodiscard]] std::optional<QString> keyringAccount(const QString& promptText) const;

    // Keeps answer for the prompt (a quiet no-op for a question that is never kept or when the keyring
    // fails). Blocks on the keyring: never on the main thread.
    void savePassword(const QString& answer, const QString& promptText) const;

    // The sheet's title for a prompt of kind; the explanation under it.
    [[nodiscard]] static QString messageText(const SSHPromptKind& kind, const QString& serverName);
    [[nodiscard]] static QString informativeText(const SSHPrompt& prompt, const SSHPromptKind& kind,
                                                 const QString& serverName);

private:
    struct Reply {
        QString answer;
        bool remember = false;
    };
    // Shows the login sheet on the main thread and waits for it.
    [[nodiscard]] std::optional<Reply> ask(const SSHPrompt& prompt) const;

    QString m_serverName;
    QString m_providerID;
    // Read on the main thread only.
    QPointer<QWidget> m_window;
};

} // namespace Pallesk
