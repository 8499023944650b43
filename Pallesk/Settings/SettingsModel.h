#pragma once

#include "Defaults.h"
#include "PushCredentials.h"
#include "PushService.h"
#include "TerminalApp.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The state of the notifications page's test message.
class TestPushState {
public:
    enum class Kind { idle, sending, sent, failed };

    TestPushState(Kind kind = Kind::idle) : m_kind(kind) {}
    [[nodiscard]] static TestPushState failed(QString message)
    {
        TestPushState state(Kind::failed);
        state.m_message = std::move(message);
        return state;
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The error's text of a failed test; empty otherwise.
    [[nodiscard]] const QString& message() const { return m_message; }

    friend bool operator==(const TestPushState&, const TestPushState&) = default;

private:
    Kind m_kind;
    QString m_message;
};

// The settings of the Settings window as one observable model: each property is read once at creation and
// written through at once by its setter (settings, keyring, the tray item, the update checker), with no
// Apply step; only the tray item's visibility and the notification permission are read again when the
// window comes forward. A setter notifies only when
// the value changes, but runs its side effect (the write, the permission request) every time, except for
// the credentials, which are saved only when one of their fields changed. Main thread only; the keyring,
// the push message and the notification service are asked on workers or asynchronously.
class SettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMenuBarIconShown READ isMenuBarIconShown WRITE setMenuBarIconShown NOTIFY
                   isMenuBarIconShownChanged)
    Q_PROPERTY(bool opensMenuBarItemsInNewTab READ opensMenuBarItemsInNewTab WRITE
                   setOpensMenuBarItemsInNewTab NOTIFY opensMenuBarItemsInNewTabChanged)
    Q_PROPERTY(bool looksUpAudioCDsOnline READ looksUpAudioCDsOnline WRITE setLooksUpAudioCDsOnline NOTIFY
                   looksUpAudioCDsOnlineChanged)
    Q_PROPERTY(bool sharesAnonymousUsage READ sharesAnonymousUsage WRITE setSharesAnonymousUsage NOTIFY
                   sharesAnonymousUsageChanged)
    Q_PROPERTY(
        Pallesk::TerminalApp terminalApp READ terminalApp WRITE setTerminalApp NOTIFY terminalAppChanged)
    Q_PROPERTY(int maximumConcurrentTransfers READ maximumConcurrentTransfers WRITE
                   setMaximumConcurrentTransfers NOTIFY maximumConcurrentTransfersChanged)
    Q_PROPERTY(bool notifiesAboutTransfers READ notifiesAboutTransfers WRITE setNotifiesAboutTransfers NOTIFY
                   notifiesAboutTransfersChanged)
    Q_PROPERTY(
        bool areNotificationsBlocked READ areNotificationsBlocked NOTIFY areNotificationsBlockedChanged)
    Q_PROPERTY(std::optional<Pallesk::PushService> pushService READ pushService WRITE setPushService NOTIFY
                   pushServiceChanged)
    Q_PROPERTY(bool pushesFinishedTransfers READ pushesFinishedTransfers WRITE setPushesFinishedTransfers
                   NOTIFY pushesFinishedTransfersChanged)
    Q_PROPERTY(Pallesk::PushCredentials pushCredentials READ pushCredentials WRITE setPushCredentials NOTIFY
                   pushCredentialsChanged)
    Q_PROPERTY(Pallesk::TestPushState testPushState READ testPushState NOTIFY testPushStateChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // The tray item's visibility, installed by the part that shows the tray item. Without one there is no
    // tray item: the model reads it as hidden and the Settings window cannot show it.
    struct StatusItem {
        std::function<bool()> isVisible;
        std::function<void(bool)> setVisible;
    };
    static void installStatusItem(StatusItem statusItem);
    [[nodiscard]] static const StatusItem& installedStatusItem();

    struct Services {
        Defaults* defaults = &Defaults::standard();
        // By default the installed one.
        std::optional<StatusItem> statusItem;
        // The update checker's automatic-check flag; by default the application's checker's.
        std::function<bool()> automaticallyChecksForUpdates;
        std::function<void(bool)> setAutomaticallyChecksForUpdates;
        // Reruns the transfer queue after a change of its limit; by default the application's queue's.
        std::function<void()> rerunTransferQueue;
        // Reads the stored credentials; blocking, called once on a worker (PushCredentials::load by default).
        std::function<PushCredentials()> loadCredentials;
        // The notifier's permission calls; each answers once, on the main thread. By default the installed
        // transfer notifier's (without one, nothing is asked and notifications count as allowed).
        std::function<void(std::function<void(bool authorized)>)> requestAuthorization;
        std::function<void(std::function<void(bool denied)>)> isAuthorizationDenied;
    };

    SettingsModel();
    explicit SettingsModel(Services services, QObject* parent = nullptr);

    [[nodiscard]] bool isMenuBarIconShown() const { return m_isMenuBarIconShown; }
    // Whether there is a tray item to show or hide.
    [[nodiscard]] bool hasMenuBarIcon() const;
    [[nodiscard]] bool opensMenuBarItemsInNewTab() const { return m_opensMenuBarItemsInNewTab; }
    [[nodiscard]] bool looksUpAudioCDsOnline() const { return m_looksUpAudioCDsOnline; }
    [[nodiscard]] bool sharesAnonymousUsage() const { return m_sharesAnonymousUsage; }
    [[nodiscard]] TerminalApp terminalApp() const { return m_terminalApp; }
    [[nodiscard]] const QList<TerminalApp>& installedTerminalApps() const { return m_installedTerminalApps; }
    [[nodiscard]] int maximumConcurrentTransfers() const { return m_maximumConcurrentTransfers; }
    [[nodiscard]] bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    // "Version 1.2 (345)"; "?" for a part the build does not give.
    [[nodiscard]] const QString& versionDescription() const { return m_versionDescription; }
    [[nodiscard]] const QString& copyright() const { return m_copyright; }
    [[nodiscard]] static QString versionDescription(const QString& shortVersion, const QString& buildNumber);

    // Sets the tray item's visibility (nothing is stored here: the tray item keeps its own).
    void setMenuBarIconShown(bool shown);
    void setOpensMenuBarItemsInNewTab(bool opens);
    void setLooksUpAudioCDsOnline(bool looksUp);
    void setSharesAnonymousUsage(bool shares);
    void setTerminalApp(TerminalApp app);
    // Writes MaximumConcurrentTransfers, reruns the queue and posts its change.
    void setMaximumConcurrentTransfers(int count);
    void setAutomaticallyChecksForUpdates(bool on);
    // Reads the tray item's visibility again (each time the Settings window comes forward).
    void refreshMenuBarIcon();

    [[nodiscard]] bool notifiesAboutTransfers() const { return m_notifiesAboutTransfers; }
    [[nodiscard]] bool areNotificationsBlocked() const { return m_areNotificationsBlocked; }
    [[nodiscard]] std::optional<PushService> pushService() const { return m_pushService; }
    [[nodiscard]] bool pushesFinishedTransfers() const { return m_pushesFinishedTransfers; }
    [[nodiscard]] const PushCredentials& pushCredentials() const { return m_pushCredentials; }
    [[nodiscard]] const TestPushState& testPushState() const { return m_testPushState; }
    // Whether the stored credentials have arrived from the keyring (edits made before they arrive win).
    [[nodiscard]] bool hasLoadedCredentials() const { return m_hasLoadedCredentials; }

    // Writes NotifiesAboutTransfers; turning it on asks for permission.
    void setNotifiesAboutTransfers(bool notifies);
    // Writes PushService (removed for none) and sets the test state back to idle.
    void setPushService(std::optional<PushService> service);
    // Writes PushesFinishedTransfers.
    void setPushesFinishedTransfers(bool pushes);
    // A record that differs in any field is saved to the keyring and sets the test state back to idle.
    void setPushCredentials(const PushCredentials& credentials);

    // Sends "Test notification" through the chosen service with the current credentials; nothing without a
    // service. The state goes to sending, then sent or failed with the error's text.
    void sendTestPush();
    // Asks the notifier for permission, then refreshes areNotificationsBlocked.
    void requestNotificationPermission();
    void refreshNotificationsBlocked();

    // Every credentials record handed to the keyring has been saved (tests).
    [[nodiscard]] PushCredentialsWriter& credentialsWriter() { return m_credentialsWriter; }

Q_SIGNALS:
    void isMenuBarIconShownChanged();
    void opensMenuBarItemsInNewTabChanged();
    void looksUpAudioCDsOnlineChanged();
    void sharesAnonymousUsageChanged();
    void terminalAppChanged();
    void maximumConcurrentTransfersChanged();
    void automaticallyChecksForUpdatesChanged();
    void notifiesAboutTransfersChanged();
    void areNotificationsBlockedChanged();
    void pushServiceChanged();
    void pushesFinishedTransfersChanged();
    void pushCredentialsChanged();
    void testPushStateChanged();
    void credentialsLoaded();

private:
    void setAreNotificationsBlocked(bool blocked);
    void setTestPushState(const TestPushState& state);

    Services m_services;
    bool m_isMenuBarIconShown = false;
    bool m_opensMenuBarItemsInNewTab = false;
    bool m_looksUpAudioCDsOnline = true;
    bool m_sharesAnonymousUsage = true;
    TerminalApp m_terminalApp;
    QList<TerminalApp> m_installedTerminalApps;
    int m_maximumConcurrentTransfers = 3;
    bool m_automaticallyChecksForUpdates = false;
    QString m_versionDescription;
    QString m_copyright;
    bool m_notifiesAboutTransfers = true;
    bool m_areNotificationsBlocked = false;
    std::optional<PushService> m_pushService;
    bool m_pushesFinishedTransfers = true;
    PushCredentials m_pushCredentials;
    TestPushState m_testPushState;
    bool m_hasLoadedCredentials = false;
    bool m_credentialsEdited = false;
    PushCredentialsWriter m_credentialsWriter;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::TestPushState)
Q_DECLARE_METATYPE(Pallesk::TerminalApp)
Q_DECLARE_METATYPE(Pallesk::PushCredentials)
Q_DECLARE_METATYPE(std::optional<Pallesk::PushService>)
