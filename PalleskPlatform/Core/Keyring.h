#pragma once

#include "Error.h"

#include <QString>

#include <optional>

namespace Pallesk {

// Generic passwords in the desktop's keyring (the Secret Service, through libsecret): items identified by a
// service ("com.wexfold.Pallesk.webdav" ...) and an account within it, holding the secret as UTF-8 text, and
// labelled for people when they are made. Secrets are never logged. Every call blocks on D-Bus (never call it
// on the main thread) and gives up when the current job is cancelled. Where no Secret Service answers, or it
// refuses, a call throws KeyringError.
namespace Keyring {

// The secret of the item, or none when there is no such item.
[[nodiscard]] std::optional<QString> find(const QString& service, const QString& account);

// Sets the secret of the item, creating it with label in the default keyring when it does not exist yet; an
// existing item keeps its label.
void store(const QString& service, const QString& account, const QString& secret, const QString& label);

// Removes the item; answers whether there was one.
bool remove(const QString& service, const QString& account);

} // namespace Keyring

class KeyringError final : public Error {
public:
    // detail: what the Secret Service or D-Bus said.
    explicit KeyringError(QString detail);

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    [[nodiscard]] const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace Pallesk
