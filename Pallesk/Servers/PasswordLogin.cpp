/*
 * Supplies the steps of a password login, with the state carried in an Attempt. A connect loop
 * starts with firstAttempt, calls askAgain after a refusal and storeRemembered after a success.
 * savingWork stands apart and packages the keyring work of an edited server for later.
 */
#include "PasswordLogin.h"

#include "CancellationToken.h"
#include "ConnectionQuestions.h"

namespace Pallesk::PasswordLogin {

Attempt firstAttempt(const std::optional<QString>& given, const QString& account,
                     const ServerPasswordStore& store)
{
    Attempt attempt;
    // The keyring is read only when no password was given; a given empty string still counts as
    // given.
    attempt.password = given ? given : KeychainPasswords::read(account, store.service);
    attempt.tried = attempt.password.has_value();
    return attempt;
}

void askAgain(Attempt& attempt, const QString& serverName, const QString& host,
              const ServerPasswordStore& store, const std::shared_ptr<ServerQuestionPresenter>& questions,
              const QPointer<QWidget>& window)
{
    // attempt.tried still describes the earlier try here, so the question is built before it
    // becomes true below.
    const auto answer = ConnectionQuestions::askPassword(
        questions, ServerPasswordStore::passwordQuestion(serverName, host, store.kindName, attempt.tried),
        window);
    if (!answer)
        throw CancellationError();
    attempt.password = answer->password;
    // Unticking the box clears what an earlier round remembered.
    attempt.remembered = answer->remember ? std::optional(answer->password) : std::nullopt;
    attempt.tried = true;
}

void storeRemembered(const Attempt& attempt, const QString& account, const QString& serverName,
                     const ServerPasswordStore& store)
{
    if (!attempt.remembered)
        return;
    checkCancelled();
    store.save(*attempt.remembered, account, serverName);
}

std::function<std::optional<QString>()> savingWork(const QString& typed, const ServerPasswordStore& store,
                                                   const QString& account, const QString& displayName,
                                                   const std::optional<QString>& oldAccount)
{
    // Captures by copy, so the work can outlive the caller's arguments.
    return [=]() -> std::optional<QString> {
        if (!typed.isEmpty())
            store.save(typed, account, displayName);
        else if (oldAccount && *oldAccount != account) {
            // The old item is only read here, not deleted.
            if (const auto password = KeychainPasswords::read(*oldAccount, store.service))
                store.save(*password, account, displayName);
        }
        return std::nullopt;
    };
}

Refused::Refused(const Error& refusal)
    : m_description(refusal.description()), m_suggestion(refusal.recoverySuggestion())
{}

} // namespace Pallesk::PasswordLogin
