#pragma once

#include "Error.h"
#include "ServerDestination.h"
#include "ServerPasswordStore.h"
#include "ServerQuestionPresenter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Pallesk {

// The password login of the kinds that log in with a user name and password (WebDAV, FTP): the given
// password, else the keyring's; a refusal of a saved server with a user name asks for the password (again
// and again until it works or the user cancels) and a remembered answer is stored only once the server
// accepted it. Blocks: runs on a connection's worker, asking through questions; a cancelled job stores
// nothing. The kinds' own connect loops use these steps.
namespace PasswordLogin {

// The server refused the user name and password; reads as the kind's own refusal.
class Refused final : public Error {
public:
    explicit Refused(const Error& refusal);
    [[nodiscard]] QString description() const override { return m_description; }
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_suggestion; }

private:
    QString m_description;
    std::optional<QString> m_suggestion;
};

// One password login: what to try, what to remember once it works, and whether a password was tried.
struct Attempt {
    std::optional<QString> password;
    std::optional<QString> remembered;
    bool tried = false;
};

[[nodiscard]] Attempt firstAttempt(const std::optional<QString>& given, const QString& account,
                                   const ServerPasswordStore& store);
// After a refusal: asks for the password; throws CancellationError when the user cancels.
void askAgain(Attempt& attempt, const QString& serverName, const QString& host,
              const ServerPasswordStore& store, const std::shared_ptr<ServerQuestionPresenter>& questions,
              const QPointer<QWidget>& window);
void storeRemembered(const Attempt& attempt, const QString& account, const QString& serverName,
                     const ServerPasswordStore& store);

// Saving an edited server's password, off the main thread: a typed password is kept for the new account;
// otherwise the stored one moves there from oldAccount.
[[nodiscard]] std::function<std::optional<QString>()>
savingWork(const QString& typed, const ServerPasswordStore& store, const QString& account,
           const QString& displayName, const std::optional<QString>& oldAccount);

// The keyring item (service, account) of a removed destination of the kind's type, unless a remaining one of
// that type still uses its account.
template <class Destination>
[[nodiscard]] QList<std::pair<QString, QString>> secretsToForget(const ServerDestination& removed,
                                                                 const QList<ServerDestination>& remaining)
{
    const auto* destination = removed.as<Destination>();
    if (!destination)
        return {};
    const QString account = destination->keychainAccount();
    for (const auto& saved : remaining) {
        const auto* other = saved.as<Destination>();
        if (other && other->keychainAccount() == account)
            return {};
    }
    return {{Destination::keyringService, account}};
}

} // namespace PasswordLogin

} // namespace Pallesk
