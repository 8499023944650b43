#pragma once

#include "SMBDestination.h"
#include "SavedServerKind.h"

namespace Pallesk {

// SMB shares, mounted by the desktop's virtual file system and browsed as this computer's folders; so
// their connections are never shared or found by provider id, and no module is needed.
class SMBServerKind final : public SavedServerKind {
public:
    [[nodiscard]] QString key() const override { return SMBDestination::kindKey; }
    [[nodiscard]] int order() const override { return 2; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("SMB"); }
    [[nodiscard]] std::optional<ServerDestination> decode(const QJsonObject& payload) const override;
    [[nodiscard]] KindConnection connect(const ServerDestination& destination,
                                         const ConnectionAttempt& attempt) const override;
    [[nodiscard]] bool sharesConnections() const override { return false; }
    [[nodiscard]] KindBadge badge() const override;
    [[nodiscard]] ServerForm* makeForm(QWidget* parent, const ServerFormServices& services) const override;
};

} // namespace Pallesk
