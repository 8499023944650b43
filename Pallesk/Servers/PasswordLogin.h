#pragma once

#include "Error.h"
#include "FTPCertificate.h"
#include "FTPDestination.h"
#include "FileSystemProvider.h"
#include "ServerQuestionPresenter.h"
#include "WebDAVDestination.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace Pallesk {

// The password login of WebDAV and FTP servers: the given password, else the keyring's; a refusal of a
// saved server with a user name asks for the password (again and again until it works or the user cancels)
// and a remembered answer is stored only once the server accepted it. Blocks: runs on a connection's worker,
// asking through questions; a cancelled job stores nothing.
namespace PasswordLogin {

// The server refused the user name and password; reads as the kind's own refusal.
class Refused final : public Error {
public:
    explicit Refused(const Error& refusal);
    [[nodiscard]] QString description() const override { return m_description; }
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_suggestion; }

private:
    QString m_description;
    std::optional<QString> m_suggestion;
};

[[nodiscard]] FileSystemProviderPtr connectWebDAV(const WebDAVDestination& destination,
                                                  const std::optional<QString>& password,
                                                  const std::optional<QString>& displayName,
                                                  const std::shared_ptr<ServerQuestionPresenter>& questions,
                                                  const QPointer<QWidget>& window);

struct FTPLogin {
    FileSystemProviderPtr provider;
    // The destination that worked: with a newly trusted certificate's key when one was trusted on the way.
    FTPDestination destination;
};

[[nodiscard]] FTPLogin connectFTP(const FTPDestination& destination, const std::optional<QString>& password,
                                  const std::optional<QString>& displayName,
                                  const std::shared_ptr<ServerQuestionPresenter>& questions,
                                  const QPointer<QWidget>& window);

// The certificate question: the plain one with "Trust and Connect" as default, or for a changed certificate
// the critical one with "Cancel" as default.
[[nodiscard]] ServerQuestion certificateQuestion(const FTPCertificate& certificate, bool changed);
// Whether the answer to certificateQuestion trusts the certificate.
[[nodiscard]] bool trustsCertificate(int answer, bool changed);

} // namespace PasswordLogin

} // namespace Pallesk
