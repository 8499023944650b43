#pragma once

#include "Error.h"
#include "SMBDestination.h"
#include "ServerQuestionPresenter.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace Pallesk {

// Why a share could not be mounted.
class SMBMountError final : public Error {
public:
    enum class Kind { invalidAddress, failed };

    [[nodiscard]] static SMBMountError invalidAddress(const QString& host);
    // detail: what the desktop's mount service said.
    [[nodiscard]] static SMBMountError failed(const QString& serverName, const QString& detail);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

private:
    SMBMountError(Kind kind, QString subject, QString detail);

    Kind m_kind;
    QString m_subject;
    QString m_detail;
};

// SMB shares are mounted by the desktop's virtual file system (GVfs) and browsed at their local folder (its
// FUSE view, or a kernel mount) with this computer's provider. The password is never the program's: GVfs asks
// through the password question, and keeps it when the user ticks "Remember". Blocking: on a worker thread.
namespace SMBShareMounter {

// The local folder of the share: one already mounted (same host and share, any letter case, whoever logged
// in), else a fresh mount. Throws SMBMountError, or CancellationError when the user cancelled.
[[nodiscard]] QString mount(const SMBDestination& destination,
                            const std::shared_ptr<ServerQuestionPresenter>& questions,
                            const QPointer<QWidget>& window);

// The local folder of a mounted share, or none; a destination without a share is never found.
[[nodiscard]] std::optional<QString> mountedPath(const QString& host, const std::optional<QString>& share);
// Whether a mounted share's address names that host and share (scheme smb, host and the path's first
// component without regard to case; a destination without a share never matches).
[[nodiscard]] bool isSameShare(const QUrl& remountURL, const QString& host,
                               const std::optional<QString>& share);

} // namespace SMBShareMounter

} // namespace Pallesk
