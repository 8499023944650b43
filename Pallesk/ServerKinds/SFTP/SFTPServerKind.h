#pragma once

#include "SSHAskpassServer.h"
#include "SSHDestination.h"
#include "SavedServerKind.h"

namespace Pallesk {

// SFTP servers, reached through the system's ssh: an unknown host key is scanned, shown with its
// fingerprint and trusted only when the user says so; ssh's login questions go to the installed prompter
// (SSHLoginPrompts, which installLoginPrompts sets to SSHLoginPrompter).
class SFTPServerKind final : public SavedServerKind {
public:
    [[nodiscard]] QString key() const override { return SSHDestination::kindKey; }
    [[nodiscard]] int order() const override { return 0; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("SFTP"); }
    [[nodiscard]] QStringList urlSchemes() const override;
    [[nodiscard]] bool readsBareForm() const override { return true; }
    [[nodiscard]] std::optional<ServerDestination> decode(const QJsonObject& payload) const override;
    [[nodiscard]] std::optional<int> matchScore(const ServerDestination& destination,
                                                const QUrl& address) const override;
    [[nodiscard]] KindConnection connect(const ServerDestination& destination,
                                         const ConnectionAttempt& attempt) const override;
    void installLoginPrompts() const override;
    // ssh's password-prompt program (SSHPromptProgram).
    [[nodiscard]] std::optional<int> runHelperProgram(int argc, char** argv) const override;
    [[nodiscard]] KindBadge badge() const override;
    [[nodiscard]] ServerForm* makeForm(QWidget* parent, const ServerFormServices& services) const override;

    // Connects, blocking, asking about an unknown host key through questions.
    [[nodiscard]] static FileSystemProviderPtr
    connectSFTP(const SSHDestination& destination, const std::shared_ptr<ServerQuestionPresenter>& questions,
                const QPointer<QWidget>& window);
    // The host-key question: "Trust and Connect" (default) answers 0.
    [[nodiscard]] static ServerQuestion hostKeyQuestion(const QString& keyTypeName,
                                                        const QString& fingerprint, const QString& host);
};

} // namespace Pallesk
