#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

// A provider whose items have web addresses of their own and can be handed out through signed links and
// upload pages (object stores such as S3). The pane's server commands find it with dynamic_cast; a provider
// without it offers none of them. Every function but webURL may block on the service: off the main thread.
class ObjectLinkSharing {
public:
    // A signed address and the moment it stops working.
    struct SignedLink {
        QUrl url;
        QDateTime expiresAt;
    };

    virtual ~ObjectLinkSharing() = default;

    // The item's plain web address (no signature), or none where no address can be formed.
    [[nodiscard]] virtual std::optional<QUrl> webURL(const QString& path) const = 0;
    // A signed download link of the file at the path, valid for the seconds asked within the service's own
    // limits.
    [[nodiscard]] virtual SignedLink downloadLink(const QString& path, qint64 validitySeconds) = 0;
    // Stores an upload page for the folder and returns a signed link to it.
    [[nodiscard]] virtual SignedLink createUploadPage(const QString& folderPath,
                                                      const std::optional<QString>& message,
                                                      qint64 lifetimeSeconds) = 0;
};

} // namespace Pallesk
