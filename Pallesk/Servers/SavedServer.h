#pragma once

#include "ServerIcon.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace Pallesk {

// A server saved in the sidebar. The kind-specific destination (SFTP, S3, SMB, WebDAV, FTP) and its rules
// come with the server modules; the window needs only what is derived from it: the identity that a provider
// connected for this server has, the address shown when the server has no name, and the web address whose
// scheme picks the module that connects it.
struct SavedServer {
    QUuid id;
    QString name;
    // The id of the provider connected for this server: the key that matches panes, tabs and sidebar rows.
    QString providerID;
    // The destination's address as shown to the user.
    QString address;
    // The destination's web address ("sftp://me@host:22/start"); its scheme names the server module.
    QUrl url;
    // The symbol and colour the user chose; without one the server shows its kind's badge.
    std::optional<ServerIcon> icon;

    // The name, or the address when the name is empty.
    [[nodiscard]] QString displayName() const { return name.isEmpty() ? address : name; }

    friend bool operator==(const SavedServer&, const SavedServer&) = default;
};

} // namespace Pallesk
