/*
 * Connects saved SMB servers by mounting them. Saved JSON is decoded into an SMBDestination,
 * connecting mounts it through SMBShareMounter, and the resulting folder is browsed with the local
 * file system provider.
 */
#include "SMBServerKind.h"

#include "LocalFileSystemProvider.h"
#include "SMBServerForm.h"
#include "SMBShareMounter.h"
#include "SavedServerKinds.h"
#include "SystemColors.h"

namespace Pallesk {

std::optional<ServerDestination> SMBServerKind::decode(const QJsonObject& payload) const
{
    auto destination = SMBDestination::fromJson(payload);
    if (!destination)
        return std::nullopt;
    return ServerDestination(std::move(*destination));
}

KindConnection SMBServerKind::connect(const ServerDestination& destination,
                                      const ConnectionAttempt& attempt) const
{
    // mount() blocks and throws when it has no folder to give, so the return below needs no check.
    // destination must hold an SMBDestination, as those from decode() do.
    const QString path =
        SMBShareMounter::mount(*destination.as<SMBDestination>(), attempt.questions, attempt.window);
    return {{LocalFileSystemProvider::thisComputer(), path}, destination};
}

KindBadge SMBServerKind::badge() const
{
    return {QStringLiteral("SMB"), SystemColors::teal, QStringLiteral("SMB")};
}

ServerForm* SMBServerKind::makeForm(QWidget* parent, const ServerFormServices& services) const
{
    return new SMBServerForm(services, parent);
}

SavedServerKindPtr makeSMBServerKind()
{
    return std::make_shared<SMBServerKind>();
}

} // namespace Pallesk
