/*
 * Writes passwords to the keyring under this kind's service and composes the texts of the password
 * prompt.
 */
#include "ServerPasswordStore.h"

namespace Pallesk {

void ServerPasswordStore::save(const QString& password, const QString& account,
                               const QString& serverName) const
{
    // Kind "FTP" and server name "Backup" give the label "Pallesk FTP Backup".
    KeychainPasswords::save(password, account, service,
                            QStringLiteral("Pallesk ") + kindName + u' ' + serverName);
}

PasswordQuestion ServerPasswordStore::passwordQuestion(const QString& serverName, const QString& host,
                                                       const QString& kindName, bool alreadyRefused)
{
    PasswordQuestion question;
    question.messageText = QStringLiteral("Enter the password for “%1”").arg(serverName);
    // Both values go through one arg call, so a "%2" inside kindName is not replaced by host.
    question.informativeText =
        alreadyRefused ? QStringLiteral("That didn’t work. Try again.")
                       : QStringLiteral("Pallesk is connecting to the %1 server at %2.").arg(kindName, host);
    return question;
}

} // namespace Pallesk
