#pragma once

#include "SSHDestination.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Pallesk {

struct SSHPrompting;

// One key a server offers, as it would be written to a known-hosts file.
struct HostKeyCandidate {
    QString keyType;
    QString base64Key;
    QString knownHostsName;

    // "SHA256:" and the unpadded Base64 of the blob's digest, as OpenSSH prints it; "unknown" for a blob
    // that is not Base64.
    [[nodiscard]] QString fingerprint() const;
    // The short type for the trust sheet: ED25519, ECDSA, RSA ...
    [[nodiscard]] QString keyTypeName() const;
    // Appends the key to the program's own known-hosts file. Throws "Pallesk couldn’t save the server’s key
    // in “…”.", whose suggestion says why: a line that would not be one plain entry for one host, or the file
    // system's reason when the file cannot be written; in both cases the file is left as it was.
    void trust() const;
    // Where trust() writes; the program's known-hosts file unless a caller names another.
    void trust(const QString& knownHostsFile) const;

    friend bool operator==(const HostKeyCandidate&, const HostKeyCandidate&) = default;
};

// Fetching a server's key for the trust sheet.
namespace HostKeys {

// The best key the server offers: ssh-keyscan for a server reached directly, a first-contact ssh through
// the configured proxy otherwise (prompting serves that probe's questions).
[[nodiscard]] HostKeyCandidate scan(const SSHDestination& destination, const SSHPrompting* prompting);

// The first contact through ssh itself (for a server behind a jump host or proxy command): the key that
// ssh records in a private probe file.
[[nodiscard]] HostKeyCandidate probeThroughProxy(const SSHDestination& destination,
                                                 const SSHPrompting* prompting);
[[nodiscard]] bool usesProxy(const QHash<QString, QString>& options);
// The most preferred key of a text in known-hosts or ssh-keyscan form; name replaces each line's host.
[[nodiscard]] std::optional<HostKeyCandidate> bestCandidate(const QString& text,
                                                            const std::optional<QString>& name);
// A fresh private folder for one probe: under $XDG_RUNTIME_DIR, else under a 0700 folder of this user
// (checked for owner and mode), never in the shared temporary folder where another user could plant a key.
[[nodiscard]] QString makeProbeFolder();

} // namespace HostKeys

} // namespace Pallesk
