#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The keyring items of saved servers: generic passwords named by a service (each module's
// destination declares its own keyringService) and an account within it, the secret as UTF-8, a label set
// when the item is made and kept by later saves. Failures are never reported: a read gives none, a save or
// deletion ends quietly. Every call blocks on D-Bus: never on the main thread.
namespace KeychainPasswords {

[[nodiscard]] std::optional<QString> read(const QString& account, const QString& service);
// Sets the secret of an existing item, or makes the item with label.
void save(const QString& secret, const QString& account, const QString& service, const QString& label);
void remove(const QString& account, const QString& service);

} // namespace KeychainPasswords

} // namespace Pallesk
