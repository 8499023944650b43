/*
 * Each call passes straight through to Keyring, and a KeyringError ends here, as no value from a
 * read and a quiet return from the others.
 */
#include "KeychainPasswords.h"

#include "Keyring.h"

namespace Pallesk::KeychainPasswords {

std::optional<QString> read(const QString& account, const QString& service)
{
    try {
        // Keyring takes service before account; both are QString, so a swapped pair would still
        // compile.
        return Keyring::find(service, account);
    } catch (const KeyringError&) {
        return std::nullopt;
    }
}

void save(const QString& secret, const QString& account, const QString& service, const QString& label)
{
    try {
        Keyring::store(service, account, secret, label);
    } catch (const KeyringError&) {
    }
}

void remove(const QString& account, const QString& service)
{
    try {
        Keyring::remove(service, account);
    } catch (const KeyringError&) {
    }
}

} // namespace Pallesk::KeychainPasswords
