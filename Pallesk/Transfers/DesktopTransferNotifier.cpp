/*
 * Decides for each job message whether it becomes a desktop notification, a push message, both or
 * neither. notify() and sendPush() each apply their own settings and minimum duration. The first
 * goes on through the bus callbacks of m_notifications, the second through a worker job. install()
 * makes the one notifier of the program, and shared() hands it out.
 */
#include "DesktopTransferNotifier.h"

#include "Jobs.h"
#include "MainThread.h"
#include "PushService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace Pallesk {

namespace {

constexpr double notifiedAfterSeconds = 10;
constexpr double pushedAfterSeconds = 60;

// An unknown duration counts as too short, and the limit itself is enough: exactly 10 seconds
// passes a limit of 10.
bool lastsAtLeast(std::optional<double> duration, double seconds)
{
    return duration && *duration >= seconds;
}

DesktopTransferNotifier* sharedNotifier = nullptr;

} // namespace

std::shared_ptr<DesktopTransferNotifier> DesktopTransferNotifier::shared()
{
    // The application owns it, so that it goes with the application's other objects and before the bus
    // connections; the queue, which also goes with the application, holds it without owning it.
    if (!sharedNotifier)
        return nullptr;
    // The empty deleter makes this a mere handle: dropping the last copy deletes nothing, and
    // holding one does not keep the notifier alive.
    return std::shared_ptr<DesktopTransferNotifier>(sharedNotifier, [](DesktopTransferNotifier*) {});
}

// Only the first call has an effect; a later one drops its services and returns the existing
// notifier. The application object must exist by then, as it becomes the parent.
std::shared_ptr<DesktopTransferNotifier> DesktopTransferNotifier::install(Services services)
{
    if (!sharedNotifier)
        sharedNotifier = new DesktopTransferNotifier(std::move(services), QCoreApplication::instance());
    return shared();
}

// m_notifications reads the bus from m_services, because the parameter has been moved from by
// then. This relies on m_services being declared before m_notifications in the class. The two
// readers given defaults here can be called without a test later; the settings readers may stay
// empty and are tested at each use.
DesktopTransferNotifier::DesktopTransferNotifier(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_notifications(m_services.bus)
{
    if (!m_services.isApplicationActive)
        m_services.isApplicationActive = [] { return QApplication::activeWindow() != nullptr; };
    if (!m_services.loadCredentials)
        m_services.loadCredentials = [] { return PushCredentials::load(); };
}

void DesktopTransferNotifier::notify(const NotificationMessage& message,
                                     std::optional<double> durationInSeconds)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_services.notifiesAboutTransfers && !m_services.notifiesAboutTransfers())
        return;
    // A failure is reported however short the job was.
    if (!message.failed && !lastsAtLeast(durationInSeconds, notifiedAfterSeconds))
        return;
    DesktopNotifications::Notification notification;
    notification.title = message.title;
    notification.body = message.message;
    notification.category =
        message.failed ? QStringLiteral("transfer.error") : QStringLiteral("transfer.complete");
    // Read now, when the job reports, and not when the bus answers.
    notification.isQuiet = m_services.isApplicationActive();
    // Sound is thus left to failures, and to those only while no window is active, since post()
    // also silences quiet notifications.
    notification.suppressesSound = !message.failed;
    requestAuthorization([this, notification](bool authorized) {
        if (authorized)
            m_notifications.post(notification);
    });
}

void DesktopTransferNotifier::sendPush(const NotificationMessage& message,
                                       std::optional<double> durationInSeconds)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // An absent reader, an absent setting and a value that matches no service all end here without
    // a push.
    const auto rawValue = m_services.pushService ? m_services.pushService() : std::nullopt;
    const auto service = rawValue ? PushServices::fromRawValue(*rawValue) : std::nullopt;
    if (!service)
        return;
    const bool pushesFinished = !m_services.pushesFinishedTransfers || m_services.pushesFinishedTransfers();
    // A transfer that finished after 45 seconds is not pushed, though notify() may show it; one
    // that failed after 2 seconds is.
    if (!message.failed && !(pushesFinished && lastsAtLeast(durationInSeconds, pushedAfterSeconds)))
        return;
    const auto endpoints = PushEndpoints::fromSettings(*m_services.defaults);
    // The endpoints are read from the settings before the job starts, and the job gets copies of
    // all it needs, so the worker never touches this object. The credentials are loaded inside the
    // job because that may block.
    Jobs::run(
        this,
        [service = *service, message, endpoints, load = m_services.loadCredentials] {
            PushServices::send(service, message, load(), endpoints);
        },
        [](JobResult<void>&) {
            // Validation and delivery errors are dropped: only the settings page's test message shows them.
        });
}

void DesktopTransferNotifier::requestAuthorization(std::function<void(bool authorized)> done)
{
    m_notifications.checkAvailable(std::move(done));
}

// Denied means that there is no server and none can be started; a bus that can't be reached gives
// the same answer.
void DesktopTransferNotifier::isAuthorizationDenied(std::function<void(bool denied)> done)
{
    m_notifications.checkAvailable([done = std::move(done)](bool available) { done(!available); });
}

std::optional<QStringList> DesktopTransferNotifier::notificationSettingsCommand()
{
    const struct {
        const char* program;
        const char* argument;
    } candidates[] = {{"gnome-control-center", "notifications"}, {"systemsettings", "kcm_notifications"}};
    // The first program found wins, so with both installed it is the first in the list.
    for (const auto& candidate : candidates) {
        const auto path = QStandardPaths::findExecutable(QString::fromLatin1(candidate.program));
        if (!path.isEmpty())
            return QStringList{path, QString::fromLatin1(candidate.argument)};
    }
    return std::nullopt;
}

// The command's first entry is the program's path, and the rest are its arguments.
void DesktopTransferNotifier::openNotificationSettings()
{
    if (const auto command = notificationSettingsCommand())
        QProcess::startDetached(command->first(), command->mid(1));
}

} // namespace Pallesk
