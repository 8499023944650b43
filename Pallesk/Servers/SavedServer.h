#pragma once

#include <QString>
#include <QUuid>

namespace Pallesk {

// A server saved in the sidebar. The kind-specific destination (SFTP, S3, SMB, WebDAV, FTP) and its rules
// come with server connections; the window needs only what is derived from it: the identity that a provider
// connected for this server has, and the address shown when the server has no name.
struct SavedServer {
    QUuid id;
    QString name;
    // The id of the provider connected for this server: the key that matches panes, tabs and sidebar rows.
    QString providerID;
    // The destination's address as shown to the user.
    QString address;

    // The name, or the address when the name is empty.
    [[nodiscard]] QString displayName() const { return name.isEmpty() ? address : name; }

    friend bool operator==(const SavedServer&, const SavedServer&) = default;
};

} // namespace Pallesk
