/*
 * Decides when a usage report is due and posts it. start() checks at once and then by timer;
 * reportIfDue() tests the user's setting, the service and the elapsed time in that order before
 * installID() and send() run. The time of the last accepted report, kept in Defaults, carries the
 * schedule from one run to the next.
 */
#include "UsageReporter.h"

#include "AppSettings.h"
#include "Jobs.h"
#include "MainThread.h"

namespace Pallesk {

UsageReporter& UsageReporter::shared()
{
    // Held by a plain pointer and not deleted, so no destructor runs at exit, when the application
    // object may be gone.
    static UsageReporter* reporter = new UsageReporter();
    return *reporter;
}

UsageReporter::UsageReporter() : UsageReporter(Services()) {}

UsageReporter::UsageReporter(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    // Fills the empty hooks, so the other methods call them unchecked. The Defaults must outlive
    // the reporter.
    if (!m_services.defaults)
        m_services.defaults = &Defaults::standard();
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_services.client) {
        Defaults* defaults = m_services.defaults;
        m_services.client = [defaults] {
            return ServiceApiClient(ServiceApiClient::defaultBaseURL(*defaults));
        };
    }
}

QUrl UsageReporter::privacyPolicyURL()
{
    QString site = QString::fromUtf8(PALLESK_WEBSITE_URL);
    // A slash left at the end would give "//privacy".
    while (site.endsWith(u'/'))
        site.chop(1);
    return QUrl(site + QStringLiteral("/privacy"));
}

void UsageReporter::start()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    reportIfDue();
    // Calling start() again replaces the timer, so checks don't double.
    delete m_reportTimer;
    m_reportTimer = new QTimer(this);
    m_reportTimer->setInterval(checkIntervalMilliseconds);
    connect(m_reportTimer, &QTimer::timeout, this, &UsageReporter::reportIfDue);
    m_reportTimer->start();
}

void UsageReporter::reportIfDue()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    Defaults& defaults = *m_services.defaults;
    if (!AppSettings::sharesAnonymousUsage(defaults))
        return;
    // Without a service there is nobody to report to, and no reason for an id.
    if (!m_services.client().hasService())
        return;
    // Missing or unreadable text gives an invalid date and counts as due. After a report at 10:00,
    // a check at 9:30 the next day sees 84,600 seconds and returns; one at 10:30 sees 88,200 and
    // sends.
    QDateTime last = QDateTime::fromString(defaults.string(lastReportKey).value_or(QString()), Qt::ISODate);
    if (last.isValid()) {
        // A date in the future (the clock was set back) waits a whole day after it.
        if (last.secsTo(m_services.now()) < reportIntervalSeconds)
            return;
    }
    send(installID());
}

QUuid UsageReporter::installID()
{
    Defaults& defaults = *m_services.defaults;
    // Text that is no UUID parses as null, so it is replaced by a new id just as a missing one is.
    const QUuid stored(defaults.string(installIDKey).value_or(QString()));
    if (!stored.isNull())
        return stored;
    const QUuid made = QUuid::createUuid();
    defaults.setString(installIDKey, made.toString(QUuid::WithoutBraces).toUpper());
    return made;
}

void UsageReporter::send(const QUuid& installID)
{
    const QJsonObject report{
        {QStringLiteral("install_id"), installID.toString(QUuid::WithoutBraces).toLower()},
        {QStringLiteral("app_version"), AppInfo::appVersion()},
        {QStringLiteral("os_version"), AppInfo::osVersion()}};
    // The client and the report are captured by value, so the request itself uses nothing of this
    // object.
    Jobs::run(
        this,
        [client = m_services.client(), report] {
            (void)client.postJSON(QStringLiteral("/v1/usage"), report);
        },
        [this](JobResult<void>& result) {
            // A failure is simply due again at the next check.
            if (result.hasValue())
                m_services.defaults->setString(lastReportKey,
                                               m_services.now().toUTC().toString(Qt::ISODateWithMs));
            Q_EMIT reportEnded(result.hasValue());
        });
}

} // namespace Pallesk
