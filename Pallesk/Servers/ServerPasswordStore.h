#pragma once

#include "KeychainPasswords.h"
#include "ServerQuestionPresenter.h"

#include <QString>

namespace Pallesk {

// One kind of password item: its keyring service and the kind's name in labels and prompts. Each kind that
// logs in with a password makes its own (WebDAVServerKind::passwordStore, FTPServerKind::passwordStore).
struct ServerPasswordStore {
    QString service;
    QString kindName;

    // Stores the password under account, labelled "Pallesk <kind> <server name>" when the item is made.
    // Blocks on the keyring: never on the main thread.
    void save(const QString& password, const QString& account, const QString& serverName) const;

    // The password prompt's texts: "Enter the password for “server”", then the retry wording when a
    // password was already refused, else which server of which kind is being connected to.
    [[nodiscard]] static PasswordQuestion passwordQuestion(const QString& serverName, const QString& host,
                                                           const QString& kindName, bool alreadyRefused);
};

} // namespace Pallesk
