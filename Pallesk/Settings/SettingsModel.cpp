#include "SettingsModel.h"

#include "AppSettings.h"
#include "DesktopTransferNotifier.h"
#include "Jobs.h"
#include "MainThread.h"

namespace Pallesk {

namespace {

const NotificationMessage testMessage{QStringLiteral("Test notification"),
                                      QStringLiteral("Transfer notifications will arrive like this."), false};

} // namespace

SettingsModel::SettingsModel() : SettingsModel(Services()) {}

SettingsModel::SettingsModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (!m_services.defaults)
        m_services.defaults = &Defaults::standard();
    if (!m_services.loadCredentials)
        m_services.loadCredentials = [] { return PushCredentials::load(); };
    if (!m_services.requestAuthorization) {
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
    const Defaults& defaults = *m_services.defaults;
    m_notifiesAboutTransfers = AppSettings::notifiesAboutTransfers(defaults);
    const auto rawService = AppSettings::pushService(defaults);
    m_pushService = rawService ? PushServices::fromRawValue(*rawService) : std::nullopt;
    m_pushesFinishedTransfers = AppSettings::pushesFinishedTransfers(defaults);
    // The keyring may take a while (or ask to be unlocked): the stored record arrives later, unless the user
    // typed one first.
    Jobs::run(this, m_services.loadCredentials, [this](JobResult<PushCredentials>& result) {
        m_hasLoadedCredentials = true;
        if (result.hasValue() && !m_credentialsEdited && result.get() != m_pushCredentials) {
            m_pushCredentials = result.get();
            Q_EMIT pushCredentialsChanged();
        }
        Q_EMIT credentialsLoaded();
    });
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
    if (credentials == m_pushCredentials)
        return;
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
    const auto endpoints = PushEndpoints::fromSettings(*m_services.defaults);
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
    const QPointer<SettingsModel> self(this);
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
    if (blocked == m_areNotificationsBlocked)
        return;
    m_areNotificationsBlocked = blocked;
    Q_EMIT areNotificationsBlockedChanged();
}

void SettingsModel::setTestPushState(const TestPushState& state)
{
    if (state == m_testPushState)
        return;
    m_testPushState = state;
    Q_EMIT testPushStateChanged();
}

} // namespace Pallesk
