#pragma once

#include "Jobs.h"
#include "SavedServer.h"
#include "SavedServerKinds.h"
#include "ServerFormFields.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;

namespace Pallesk {

// The sheet in which the user describes a server of one of the kinds present (a tab each, with the kind's
// own form, SavedServerKind::makeForm), names it and gives it an icon, speed limits and a web address. A new
// server is connected first, as a draft saved server through ServerConnector like every other connection,
// and only then saved (when "Add to sidebar" is on) and handed to onConnect; an edited or duplicated saved
// server is saved without connecting. Errors show in the red line inside the form; the sheet closes itself
// when it is done.
class ConnectToServerViewController : public QDialog {
    Q_OBJECT
public:
    // The kind last chosen for a new server: its SavedServerKind::order() (0 to 4 for SFTP, S3, SMB,
    // WebDAV, FTP).
    static inline const QString kindDefaultsKey = QStringLiteral("ConnectToServerKind");

    // What the kinds' forms reach outside themselves; tests replace them.
    struct Services : ServerFormServices {
        [[nodiscard]] static Services standard() { return {}; }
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

    // The text without spaces and tabs at both ends; none when nothing is left.
    [[nodiscard]] static std::optional<QString> optionalText(const QString& text);

    // The icon symbols offered, with their menu titles; the speed limits offered, in bytes per second.
    [[nodiscard]] static const QList<std::pair<QString, QString>>& iconChoices();
    [[nodiscard]] static const QList<qint64>& speedLimitChoices();

    // Connect (a new server) or Save (an edited or duplicated one).
    void connectOrSave();
    // Cancels a running connection and closes the sheet (Cancel, Escape).
    void cancel();
    void reject() override;

private:
    // One tab: a kind and its form.
    struct KindTab {
        SavedServerKindPtr kind;
        ServerForm* form = nullptr;
    };
    // The rows all kinds share, by name.
    struct CommonRows {
        ServerFormFields::Row name, icon, downloadLimit, uploadLimit, speedLimitHint, transfersAtOnce,
            webAddress, webFolder, webAddressHint, addToSidebar, error;
    };

    void buildKindForms();
    void buildCommonControls();
    void layOut();

    [[nodiscard]] const KindTab& selectedTab() const;
    void kindChanged();
    void updateForKind();
    void iconChanged();
    void fillForm(const SavedServer& server);
    void focusFirstField();
    void selectLimit(std::optional<qint64> limit, QComboBox* popUp);

    void showError(const QString& message);
    [[nodiscard]] SavedServer makeSavedServer(const QUuid& id, const QString& name,
                                              const ServerDestination& destination) const;
    void saveEditedServer();
    void connectNewServer();
    void connectionEnded(JobResult<KindConnection>& result);

    Services m_services;
    std::optional<SavedServer> m_editedServer;
    bool m_isDuplicating = false;

    QList<KindTab> m_tabs;
    QTabBar* m_kindControl = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_nameField = nullptr;
    QComboBox* m_iconPopUp = nullptr;
    QComboBox* m_iconColorPopUp = nullptr;
    QComboBox* m_downloadLimitPopUp = nullptr;
    QComboBox* m_uploadLimitPopUp = nullptr;
    // How many files a transfer moves at once, tagged with the count.
    QComboBox* m_transfersAtOncePopUp = nullptr;
    QLabel* m_speedLimitHintLabel = nullptr;
    QLineEdit* m_webAddressField = nullptr;
    QLineEdit* m_webFolderField = nullptr;
    QLabel* m_webAddressHintLabel = nullptr;
    QCheckBox* m_addToSidebarCheckbox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_connectButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QWidget* m_commonGrid = nullptr;
    CommonRows m_rows;

    std::optional<JobHandle> m_connectTask;
    bool m_isSaving = false;
};

} // namespace Pallesk
