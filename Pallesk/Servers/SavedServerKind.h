#pragma once

#include "Error.h"
#include "ServerDestination.h"
#include "ServerModules.h"
#include "ServerQuestionPresenter.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Pallesk {

// One attempt at connecting a saved server, as its kind sees it.
struct ConnectionAttempt {
    // Where questions show, window-modally (only read on the main thread).
    QPointer<QWidget> window;
    // Whether the user may be asked (passwords, host keys, sign-ins).
    bool interactive = false;
    // A password or secret key the user typed for this attempt, used instead of the keyring's.
    std::optional<QString> typedSecret;
    // Whether a typed secret that worked is stored in the keyring (checked for cancellation first).
    bool storesTypedSecret = false;
    // The saved server's name; none when it has none.
    std::optional<QString> displayName;
    std::shared_ptr<ServerQuestionPresenter> questions;
};

// What connecting a saved server gave: the connection, and the destination as it worked (a newly trusted
// certificate's key pinned, say), which the caller saves when it differs.
struct KindConnection {
    ServerConnection connection;
    ServerDestination destination;
};

// The picture a kind shows for servers without an icon of their own: a rounded badge with short text.
struct KindBadge {
    QString text;
    QRgb color = 0;
    // The kind as the badge's accessible description ("SFTP").
    QString description;
};

// What the kinds' forms reach outside themselves; tests replace them. Empty members mean the standard ones.
struct ServerFormServices {
    // ssh's evaluation of its configuration for the SFTP preview (given the form's SFTP destination); runs
    // off the main thread.
    std::function<QHash<QString, QString>(const ServerDestination&)> effectiveOptions;
    // How long the preview waits after the last keystroke.
    std::chrono::milliseconds resolveDelay{300};
    QString sshConfigPath;
    QString awsConfigPath;
    QString awsCredentialsPath;
};

// Why a form describes no destination: the sentence for the sheet's red line.
class ServerFormProblem final : public Error {
public:
    explicit ServerFormProblem(QString message) : m_message(std::move(message)) {}
    [[nodiscard]] QString description() const override { return m_message; }

private:
    QString m_message;
};

// What Save writes for an edited or duplicated server: the destination, and the keyring work that comes
// first (off the main thread), which gives the message to show when a needed secret is missing.
struct ServerFormSave {
    ServerDestination destination;
    std::function<std::optional<QString>()> keyringWork;
};

// The fields of one kind in the Connect to Server sheet. It fills from a destination, reads one back and
// gives the secret typed into it; the sheet keeps the rows all kinds share (name, icon, speed limits, web
// address) and asks the form which of them the kind uses.
class ServerForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void fill(const ServerDestination& destination) = 0;
    // The destination the fields describe; throws ServerFormProblem when they describe none.
    [[nodiscard]] virtual ServerDestination destination() const = 0;
    // The same, with the checks only a new connection makes.
    [[nodiscard]] virtual ServerDestination destinationToConnect() const { return destination(); }
    // What saving an edit of the saved server whose destination was edited writes; throws
    // ServerFormProblem. The default: the destination, no keyring work.
    [[nodiscard]] virtual ServerFormSave saving(const ServerDestination& edited) const;
    // The password or secret typed for this connection; none when the field is empty or the kind has none.
    [[nodiscard]] virtual std::optional<QString> typedSecret() const { return std::nullopt; }
    virtual void focusFirstField() = 0;
    // The sheet shows this form (its kind was chosen, or a server filled in).
    virtual void kindChosen() {}

    // Whether servers of the kind have speed limits and a web address, and a web folder.
    [[nodiscard]] virtual bool hasSpeedLimitsAndWebAddress() const { return true; }
    [[nodiscard]] virtual bool hasWebFolder() const { return true; }
    // The hint under the web address and the name field's placeholder.
    [[nodiscard]] virtual QString webAddressHint() const;
    [[nodiscard]] virtual QString namePlaceholder() const;

signals:
    // The user chose something that puts an error shown about the form out of date.
    void choiceChanged();
};

// Everything the program does differently for one kind of saved server, in one place. Stateless and safe on
// a connection's thread; the kinds present are found through SavedServerKinds.
class SavedServerKind {
public:
    virtual ~SavedServerKind() = default;

    // The stored key ("sftp", "s3", "smb", "webdav", "ftp"): the destination type's kindKey.
    [[nodiscard]] virtual QString key() const = 0;
    // Where the kind sits among the others: the sheet's tab order (and the number it remembers), and the
    // reverse of the order in which a stored destination's keys are looked at.
    [[nodiscard]] virtual int order() const = 0;
    // The kind as the sheet's tab names it.
    [[nodiscard]] virtual QString displayName() const = 0;
    // The URL schemes a pallesk: address may name a server of this kind with.
    [[nodiscard]] virtual QStringList urlSchemes() const { return {}; }
    // Whether a stored destination without any kind key is one of this kind (the older SSH form).
    [[nodiscard]] virtual bool readsBareForm() const { return false; }
    // The payload stored under key(); none when it cannot be read.
    [[nodiscard]] virtual std::optional<ServerDestination> decode(const QJsonObject& payload) const = 0;
    // How well an address (scheme, host, port, user) names a destination of this kind: higher is better;
    // none when it does not name it.
    [[nodiscard]] virtual std::optional<int> matchScore(const ServerDestination& destination,
                                                        const QUrl& address) const;
    // The path inside the server that an address of one of urlSchemes() names, normalised. The default
    // (pathInHome): an empty path, "/" and "/~" are the home path, "/~/rest" is rest inside it, any other
    // path is the address's decoded path.
    [[nodiscard]] virtual QString providerPath(const QUrl& address, const QString& homePath) const;

    // Connects, blocking, on the connection's thread: throws an Error when it fails, a CancellationError when
    // the user declined a question.
    [[nodiscard]] virtual KindConnection connect(const ServerDestination& destination,
                                                 const ConnectionAttempt& attempt) const = 0;
    // Whether connections of the kind are kept and shared by every window (ServerConnections); mounted
    // shares are this computer's folders and are not.
    [[nodiscard]] virtual bool sharesConnections() const { return true; }
    // The keyring items (service, account) to delete once the destination was removed or replaced, given the
    // destinations still saved; none while one of them still uses them.
    [[nodiscard]] virtual QList<std::pair<QString, QString>>
    secretsToForget(const ServerDestination& removed, const QList<ServerDestination>& remaining) const;

    // Installs the kind's interactive prompts into connecting (ssh's login questions, the AWS sign-in);
    // until then its connections ask nothing beyond the shared questions.
    virtual void installLoginPrompts() const {}
    // Registers the kind's own pane commands (PaneCommandSets) at launch; none by default.
    virtual void registerCommands() const {}
    // When the process was started as one of the kind's helper programs (ssh's password prompt), runs it and
    // returns its exit status; none otherwise. Called first thing in main, before the application exists.
    [[nodiscard]] virtual std::optional<int> runHelperProgram(int /*argc*/, char** /*argv*/) const
    {
        return std::nullopt;
    }

    [[nodiscard]] virtual KindBadge badge() const = 0;
    // The item's path inside the folder the server's web address shows ("" for the folder itself), or none
    // outside it. The default: inside webFolderPath ("/" when absent).
    [[nodiscard]] virtual std::optional<QString>
    webRelativePath(const QString& providerPath, const std::optional<QString>& webFolderPath) const;

    // The kind's fields for the Connect to Server sheet.
    [[nodiscard]] virtual ServerForm* makeForm(QWidget* parent, const ServerFormServices& services) const = 0;

    // The user rule of matchScore for kinds with users: 0 when either side has no user, 1 when both agree
    // exactly, none otherwise.
    [[nodiscard]] static std::optional<int> userScore(const std::optional<QString>& savedUser,
                                                      const QUrl& url);
    // Whether the address has no port or the expected one.
    [[nodiscard]] static bool portFits(const QUrl& url, int expected);
    // The default of providerPath, for addresses of no kind present too.
    [[nodiscard]] static QString pathInHome(const QUrl& address, const QString& homePath);
    // The default of webRelativePath, for destinations of no kind present.
    [[nodiscard]] static std::optional<QString> pathInWebFolder(const QString& providerPath,
                                                                const std::optional<QString>& webFolderPath);
};

} // namespace Pallesk
