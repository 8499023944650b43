/*
 * Fills the settings model from its services once, then lets each setter update its field, signal
 * the change and pass the value on. The constructor first replaces missing services with the
 * application's own, then reads the fields, and last starts the job that loads the credentials.
 * Work that ends later comes back through callbacks: the credentials job gives way to an edit made
 * meanwhile, and the permission answers check that the model still exists. The tray item's hooks
 * are copied at construction, so they must be installed before a model is created.
 */
#include "SettingsModel.h"

#include "AppSettings.h"
#include "AppUpdater.h"
#include "AppVersion.h"
#include "DesktopTransferNotifier.h"
#include "Jobs.h"
#include "MainThread.h"
#include "TransferQueue.h"

namespace Pallesk {

namespace {

const NotificationMessage testMessage{QStringLiteral("Test notification"),
                                      QStringLiteral("Transfer notifications will arrive like this."), false};

// The first key is both read and written here. The other three are written here but read back
// through AppSettings, so they must stay equal to the keys used there.
const QString opensInNewTabKey = QStringLiteral("OpensMenuBarItemsInNewTab");
const QString looksUpAudioCDsKey = QStringLiteral("LooksUpAudioCDsOnline");
const QString sharesUsageKey = QStringLiteral("SharesAnonymousUsage");
const QString maximumTransfersKey = QStringLiteral("MaximumConcurrentTransfers");

// A local static exists from its first use on, so hooks can be installed without depending on the
// order in which globals are initialized.
SettingsModel::StatusItem& statusItemHooks()
{
    static SettingsModel::StatusItem hooks;
    return hooks;
}

// Assigns value and notifies when it differs; the caller's side effect runs either way.
template <typename T, typename Signal>
void store(SettingsModel* model, T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    // Assigned before the signal, so a slot that reads the property sees the new value.
    field = value;
    Q_EMIT(model->*changed)();
}

} // namespace

void SettingsModel::installStatusItem(StatusItem statusItem)
{
    // Models that already exist keep the copy they took when they were created.
    statusItemHooks() = std::move(statusItem);
}

const SettingsModel::StatusItem& SettingsModel::installedStatusItem()
{
    return statusItemHooks();
}

QString SettingsModel::versionDescription(const QString& shortVersion, const QString& buildNumber)
{
    // ("1.2", "345") gives "Version 1.2 (345)" and ("", "345") gives "Version ? (345)". Both parts
    // go into one arg call, so a percent sign in the first is not taken for a placeholder.
    const auto part = [](const QString& text) { return text.isEmpty() ? QStringLiteral("?") : text; };
    return QStringLiteral("Version %1 (%2)").arg(part(shortVersion), part(buildNumber));
}

SettingsModel::SettingsModel() : SettingsModel(Services()) {}

SettingsModel::SettingsModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    // Only an explicit null gets here, as Services starts with the standard settings; the setters
    // dereference this pointer unchecked.
    if (!m_services.defaults)
        m_services.defaults = &Defaults::standard();
    if (!m_services.loadCredentials)
        m_services.loadCredentials = [] { return PushCredentials::load(); };
    if (!m_services.requestAuthorization) {
        // Without a notifier done is never called, so areNotificationsBlocked keeps its value,
        // which starts as false.
        m_services.requestAuthorization = [](std::function<void(bool)> done) {
            if (const auto notifier = DesktopTransferNotifier::shared())
                notifier->requestAuthorization(std::move(done));
        };
    }
    if (!m_services.isAuthorizationDenied) {
        m_services.isAuthorizationDenied = [](std::function<void(bool)> done) {
            if (const auto notifier = DesktopTransferNotifier::shared())
                notifier->isAuthorizationDenied(std::move(done));
        };
    }
    // The installed item may have empty functions when none was installed; hasMenuBarIcon sorts
    // that out.
    if (!m_services.statusItem)
        m_services.statusItem = installedStatusItem();
    if (!m_services.automaticallyChecksForUpdates)
        m_services.automaticallyChecksForUpdates = [] {
            return AppUpdater::shared().controller().automaticallyChecksForUpdates();
        };
    if (!m_services.setAutomaticallyChecksForUpdates)
        m_services.setAutomaticallyChecksForUpdates = [](bool on) {
            AppUpdater::shared().controller().setAutomaticallyChecksForUpdates(on);
        };
    if (!m_services.rerunTransferQueue) {
        // Resumes due paused jobs, starts waiting ones, renews the schedule and speed timers, and posts
        // the queue's change.
        m_services.rerunTransferQueue = [] { TransferQueue::shared().reschedule(); };
    }

    // All services are set from here on. The fields are assigned directly, without signals,
    // because nothing can be connected to the model yet.
    const Defaults& defaults = *m_services.defaults;
    // The order matters: calling an empty std::function throws, so hasMenuBarIcon has to be asked
    // first.
    m_isMenuBarIconShown = hasMenuBarIcon() && m_services.statusItem->isVisible();
    m_opensMenuBarItemsInNewTab = defaults.boolean(opensInNewTabKey).value_or(false);
    m_looksUpAudioCDsOnline = AppSettings::looksUpAudioCDsOnline(defaults);
    m_sharesAnonymousUsage = AppSettings::sharesAnonymousUsage(defaults);
    m_terminalApp = TerminalApp::preferred(defaults);
    m_installedTerminalApps = TerminalApp::installedApps();
    m_maximumConcurrentTransfers = AppSettings::maximumConcurrentTransfers(defaults);
    m_notifiesAboutTransfers = AppSettings::notifiesAboutTransfers(defaults);
    const auto rawService = AppSettings::pushService(defaults);
    // The settings hold the service as a raw value, the form setPushService writes; no stored
    // value means no service.
    m_pushService = rawService ? PushServices::fromRawValue(*rawService) : std::nullopt;
    m_pushesFinishedTransfers = AppSettings::pushesFinishedTransfers(defaults);
    m_automaticallyChecksForUpdates = m_services.automaticallyChecksForUpdates();
    m_versionDescription = versionDescription(applicationVersion(), QString::fromUtf8(PALLESK_BUILD_NUMBER));
    // The keyring may take a while (or ask to be unlocked): the stored record arrives later, unless the user
    // typed one first.
    Jobs::run(this, m_services.loadCredentials, [this](JobResult<PushCredentials>& result) {
        // Also set when loading failed: the flag and credentialsLoaded say that the attempt is
        // over, not that a record was found.
        m_hasLoadedCredentials = true;
        // If the user typed a token while the keyring was still locked, m_credentialsEdited is
        // true and the stored record is dropped instead of overwriting the input.
        if (result.hasValue() && !m_credentialsEdited && result.get() != m_pushCredentials) {
            m_pushCredentials = result.get();
            Q_EMIT pushCredentialsChanged();
        }
        Q_EMIT credentialsLoaded();
    });
}

bool SettingsModel::hasMenuBarIcon() const
{
    // Both functions are needed, since the callers use either one without checking it again.
    return m_services.statusItem && m_services.statusItem->isVisible && m_services.statusItem->setVisible;
}

void SettingsModel::refreshMenuBarIcon()
{
    // Takes the tray item's state over without calling setVisible, as the item is the source here.
    store(this, m_isMenuBarIconShown, hasMenuBarIcon() && m_services.statusItem->isVisible(),
          &SettingsModel::isMenuBarIconShownChanged);
}

void SettingsModel::setMenuBarIconShown(bool shown)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Without a tray item the property stays false and nothing is signalled.
    if (!hasMenuBarIcon())
        return;
    store(this, m_isMenuBarIconShown, shown, &SettingsModel::isMenuBarIconShownChanged);
    m_services.statusItem->setVisible(shown);
}

void SettingsModel::setOpensMenuBarItemsInNewTab(bool opens)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    store(this, m_opensMenuBarItemsInNewTab, opens, &SettingsModel::opensMenuBarItemsInNewTabChanged);
    m_services.defaults->setBoolean(opensInNewTabKey, opens);
}

void SettingsModel::setLooksUpAudioCDsOnline(bool looksUp)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    store(this, m_looksUpAudioCDsOnline, looksUp, &SettingsModel::looksUpAudioCDsOnlineChanged);
    m_services.defaults->setBoolean(looksUpAudioCDsKey, looksUp);
}

void SettingsModel::setSharesAnonymousUsage(bool shares)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    store(this, m_sharesAnonymousUsage, shares, &SettingsModel::sharesAnonymousUsageChanged);
    m_services.defaults->setBoolean(sharesUsageKey, shares);
}

void SettingsModel::setTerminalApp(TerminalApp app)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    store(this, m_terminalApp, app, &SettingsModel::terminalAppChanged);
    app.setPreferred(*m_services.defaults);
}

void SettingsModel::setMaximumConcurrentTransfers(int count)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    store(this, m_maximumConcurrentTransfers, count, &SettingsModel::maximumConcurrentTransfersChanged);
    m_services.defaults->setInteger(maximumTransfersKey, count);
    // Runs after the write, so that a queue reading its limit from the settings finds the new
    // count.
    m_services.rerunTransferQueue();
}

void SettingsModel::setAutomaticallyChecksForUpdates(bool on)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    store(this, m_automaticallyChecksForUpdates, on, &SettingsModel::automaticallyChecksForUpdatesChanged);
    // The update checker holds this flag, so nothing is written to the settings here.
    m_services.setAutomaticallyChecksForUpdates(on);
}

void SettingsModel::setNotifiesAboutTransfers(bool notifies)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (notifies != m_notifiesAboutTransfers) {
        m_notifiesAboutTransfers = notifies;
        Q_EMIT notifiesAboutTransfersChanged();
    }
    AppSettings::setNotifiesAboutTransfers(notifies, *m_services.defaults);
    if (notifies)
        requestNotificationPermission();
}

void SettingsModel::setPushService(std::optional<PushService> service)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (service != m_pushService) {
        m_pushService = service;
        Q_EMIT pushServiceChanged();
    }
    AppSettings::setPushService(service ? std::optional(PushServices::rawValue(*service)) : std::nullopt,
                                *m_services.defaults);
    // An earlier test result says nothing about the service now chosen. The kind converts to a
    // state with no message, and this runs even when the same service is set again.
    setTestPushState(TestPushState::Kind::idle);
}

void SettingsModel::setPushesFinishedTransfers(bool pushes)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (pushes != m_pushesFinishedTransfers) {
        m_pushesFinishedTransfers = pushes;
        Q_EMIT pushesFinishedTransfersChanged();
    }
    AppSettings::setPushesFinishedTransfers(pushes, *m_services.defaults);
}

void SettingsModel::setPushCredentials(const PushCredentials& credentials)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Returning before the flag is set matters: a form that hands back the unchanged empty record
    // before loading ends does not count as an edit and does not block the stored one.
    if (credentials == m_pushCredentials)
        return;
    // Never reset, so from the first edit on a late keyring result is ignored.
    m_credentialsEdited = true;
    m_pushCredentials = credentials;
    Q_EMIT pushCredentialsChanged();
    m_credentialsWriter.save(credentials);
    setTestPushState(TestPushState::Kind::idle);
}

void SettingsModel::sendTestPush()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!m_pushService)
        return;
    setTestPushState(TestPushState::Kind::sending);
    // Read here, on the main thread, rather than inside the job.
    const auto endpoints = PushEndpoints::fromSettings(*m_services.defaults);
    // The job captures copies of the service, credentials and endpoints, so edits made while it
    // runs do not change the message being sent, and the worker touches no member of the model.
    Jobs::run(
        this,
        [service = *m_pushService, credentials = m_pushCredentials, endpoints] {
            PushServices::send(service, testMessage, credentials, endpoints);
        },
        [this](JobResult<void>& result) {
            if (result.hasValue())
                setTestPushState(TestPushState::Kind::sent);
            else
                setTestPushState(TestPushState::failed(result.errorText()));
        });
}

void SettingsModel::requestNotificationPermission()
{
    // The answer may come after the window and its model are gone; the QPointer is null then and
    // the answer is dropped.
    const QPointer<SettingsModel> self(this);
    // The granted flag is ignored, because the blocked state is asked for separately.
    m_services.requestAuthorization([self](bool) {
        if (self)
            self->refreshNotificationsBlocked();
    });
}

void SettingsModel::refreshNotificationsBlocked()
{
    const QPointer<SettingsModel> self(this);
    m_services.isAuthorizationDenied([self](bool denied) {
        if (self)
            self->setAreNotificationsBlocked(denied);
    });
}

void SettingsModel::setAreNotificationsBlocked(bool blocked)
{
    // Permission is asked again on each refresh, so unchanged answers are common and must not
    // signal.
    if (blocked == m_areNotificationsBlocked)
        return;
    m_areNotificationsBlocked = blocked;
    Q_EMIT areNotificationsBlockedChanged();
}

void SettingsModel::setTestPushState(const TestPushState& state)
{
    // The comparison includes the message: a second failure with another text still notifies, one
    // with the same text does not.
    if (state == m_testPushState)
        return;
    m_testPushState = state;
    Q_EMIT testPushStateChanged();
}

} // namespace Pallesk
