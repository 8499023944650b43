#pragma once

#include "AWSCredentialSource.h"
#include "Jobs.h"
#include "S3Service.h"
#include "SavedServer.h"

#include <QDialog>
#include <QHash>

#include <chrono>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTimer;

namespace Pallesk {

// The sheet in which the user describes a server of one of the five kinds, names it and gives it an icon,
// speed limits and a web address. A new server is connected first and only then saved (when "Add to
// sidebar" is on) and handed to onConnect; an edited or duplicated saved server is saved without
// connecting. Errors show in the red line inside the form; the sheet closes itself when it is done.
class ConnectToServerViewController : public QDialog {
    Q_OBJECT
public:
    // The kind last chosen for a new server (0 to 4 in ServerKind order).
    static inline const QString kindDefaultsKey = QStringLiteral("ConnectToServerKind");

    // What the sheet reaches outside itself; tests replace them.
    struct Services {
        // ssh's evaluation of its configuration for the SFTP preview; runs off the main thread.
        std::function<QHash<QString, QString>(const SSHDestination&)> effectiveOptions;
        // How long the preview waits after the last keystroke.
        std::chrono::milliseconds resolveDelay{300};
        QString sshConfigPath;
        QString awsConfigPath;
        QString awsCredentialsPath;
        [[nodiscard]] static Services standard();
    };

    // A sheet for a new server (no server) or for editing server, on window's top-level window.
    explicit ConnectToServerViewController(std::optional<SavedServer> editedServer, QWidget* window,
                                           Services services = Services::standard());
    // A sheet that saves a copy of server as a new saved server.
    [[nodiscard]] static ConnectToServerViewController*
    duplicating(const SavedServer& server, QWidget* window, Services services = Services::standard());
    ~ConnectToServerViewController() override;

    // Called once after a new server connected, before the sheet closes.
    std::function<void(const ServerConnection&)> onConnect;

    // Shows the sheet window-modally on its window (application-modal without one) and focuses the first
    // field. The sheet deletes itself when it closes.
    void present();

    [[nodiscard]] const std::optional<SavedServer>& editedServer() const { return m_editedServer; }
    [[nodiscard]] bool isDuplicating() const { return m_isDuplicating; }
    [[nodiscard]] bool isConnecting() const { return m_connectTask.has_value(); }
    // Save's keyring work is running.
    [[nodiscard]] bool isSaving() const { return m_isSaving; }

    // The icon the form describes; none for "Type Badge".
    [[nodiscard]] std::optional<ServerIcon> selectedIcon() const;
    [[nodiscard]] S3Service selectedService() const;

    // One line about where a profile's keys come from.
    [[nodiscard]] static QString credentialSummary(const AWSCredentialSource& source);
    // The text without spaces and tabs at both ends; none when nothing is left.
    [[nodiscard]] static std::optional<QString> optionalText(const QString& text);
    // An access key ID as the form shows it: first four, "…", last four when longer than eight.
    [[nodiscard]] static QString shortenedKeyID(const QString& accessKeyID);

    // The icon symbols offered, with their menu titles; the speed limits offered, in bytes per second.
    [[nodiscard]] static const QList<std::pair<QString, QString>>& iconChoices();
    [[nodiscard]] static const QList<qint64>& speedLimitChoices();

    // Connect (a new server) or Save (an edited or duplicated one).
    void connectOrSave();
    // Cancels a running connection and closes the sheet (Cancel, Escape).
    void cancel();
    void reject() override;

private:
    struct Row {
        QWidget* label = nullptr;
        QWidget* field = nullptr;
        void setVisible(bool visible) const;
    };
    // The result of one connection step: what to open and what to save.
    struct Outcome {
        ServerConnection connection;
        ServerDestination destination;
    };
    using Step = std::function<Outcome()>;

    void buildView();
    void buildSFTPControls();
    void buildS3Controls();
    void buildOtherKindControls();
    void buildCommonControls();
    void layOut();
    QWidget* makeGrid(const QList<std::pair<QString, QWidget*>>& rows, QList<Row>* made);

    [[nodiscard]] int selectedKind() const;
    [[nodiscard]] bool isKeyMode() const;
    void kindChanged();
    void updateForKind();
    void updateS3Rows();
    void updateAccountInfo();
    void updateFTPHint();
    void iconChanged();
    void chooseIdentityFile();
    void scheduleResolve();
    void fillForm(const SavedServer& server);
    void fillDestination(const ServerDestination& destination);
    void focusFirstField();
    // Says in field's placeholder that a password is stored for account (looked up off the main thread).
    void showWhenStored(const QString& account, const QString& service, QLineEdit* field);
    void selectLimit(std::optional<qint64> limit, QComboBox* popUp);

    void showError(const QString& message);
    [[nodiscard]] std::optional<SSHDestination> sshDestinationFromForm();
    [[nodiscard]] std::optional<S3Destination> s3DestinationFromForm();
    [[nodiscard]] std::optional<std::pair<std::optional<QString>, std::optional<QString>>>
    regionAndEndpoint(S3Service service);
    [[nodiscard]] std::optional<SMBDestination> smbDestinationFromForm();
    [[nodiscard]] std::optional<WebDAVDestination> webDAVDestinationFromForm();
    [[nodiscard]] std::optional<FTPDestination> ftpDestinationFromForm();
    // What Save writes: the destination, and the keyring work that comes first (off the main thread), which
    // gives the message to show when a needed secret is missing.
    struct SavePlan {
        ServerDestination destination;
        std::function<std::optional<QString>()> keyringWork;
    };
    [[nodiscard]] std::optional<SavePlan> destinationForSaving();
    [[nodiscard]] SavedServer makeSavedServer(const QUuid& id, const QString& name,
                                              const ServerDestination& destination) const;
    void saveEditedServer();
    [[nodiscard]] std::optional<Step> connectionStep();
    void beginConnecting(Step step);
    void connectionEnded(JobResult<Outcome>& result);

    Services m_services;
    std::optional<SavedServer> m_editedServer;
    bool m_isDuplicating = false;

    QTabBar* m_kindControl = nullptr;
    QComboBox* m_serverField = nullptr;
    QLabel* m_resolvedLabel = nullptr;
    QLineEdit* m_usernameField = nullptr;
    QLineEdit* m_portField = nullptr;
    QLineEdit* m_identityFileField = nullptr;
    QComboBox* m_servicePopUp = nullptr;
    QComboBox* m_accountPopUp = nullptr;
    QLabel* m_accountInfoLabel = nullptr;
    QLineEdit* m_accessKeyIDField = nullptr;
    QLineEdit* m_secretAccessKeyField = nullptr;
    QLineEdit* m_regionField = nullptr;
    QLineEdit* m_bucketField = nullptr;
    QLineEdit* m_endpointField = nullptr;
    QLineEdit* m_smbServerField = nullptr;
    QLineEdit* m_shareField = nullptr;
    QLineEdit* m_smbUsernameField = nullptr;
    QLabel* m_smbHintLabel = nullptr;
    QLineEdit* m_webdavAddressField = nullptr;
    QLineEdit* m_webdavUsernameField = nullptr;
    QLineEdit* m_webdavPasswordField = nullptr;
    QLabel* m_webdavHintLabel = nullptr;
    QLineEdit* m_ftpAddressField = nullptr;
    QComboBox* m_ftpSecurityPopUp = nullptr;
    QLineEdit* m_ftpUsernameField = nullptr;
    QLineEdit* m_ftpPasswordField = nullptr;
    QLabel* m_ftpHintLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_nameField = nullptr;
    QComboBox* m_iconPopUp = nullptr;
    QComboBox* m_iconColorPopUp = nullptr;
    QComboBox* m_downloadLimitPopUp = nullptr;
    QComboBox* m_uploadLimitPopUp = nullptr;
    QLabel* m_speedLimitHintLabel = nullptr;
    QLineEdit* m_webAddressField = nullptr;
    QLineEdit* m_webFolderField = nullptr;
    QLabel* m_webAddressHintLabel = nullptr;
    QCheckBox* m_addToSidebarCheckbox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_connectButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    QList<QWidget*> m_kindGrids;
    QList<Row> m_sftpRows, m_s3Rows, m_smbRows, m_webdavRows, m_ftpRows, m_commonRows;

    QTimer* m_resolveTimer = nullptr;
    quint64 m_resolveGeneration = 0;
    std::optional<JobHandle> m_connectTask;
    bool m_isSaving = false;
};

} // namespace Pallesk
