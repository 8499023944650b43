#include "UpdateChecker.h"

#include "Defaults.h"
#include "Error.h"
#include "Sheets.h"
#include "UpdateFeed.h"

#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QVersionNumber>

namespace Pallesk {

namespace {

constexpr int transferTimeoutMilliseconds = 30'000;
constexpr int scheduleTickMilliseconds = 60 * 60 * 1000;
const char* tooLargeProperty = "palleskFeedTooLarge";

bool isWebAddress(const QUrl& url)
{
    const auto scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

} // namespace

UpdateChecker::UpdateChecker(Delegate* delegate, Presenter presenter, QString currentVersion, QObject* parent)
    : QObject(parent), m_delegate(delegate), m_presenter(std::move(presenter)),
      m_currentVersion(std::move(currentVersion))
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_schedule.setInterval(scheduleTickMilliseconds);
    connect(&m_schedule, &QTimer::timeout, this, &UpdateChecker::scheduledTick);
}

void UpdateChecker::startUpdater()
{
    if (m_schedule.isActive())
        return;
    m_schedule.start();
    QTimer::singleShot(0, this, &UpdateChecker::scheduledTick);
}

bool UpdateChecker::automaticallyChecksForUpdates() const
{
    return Defaults::standard().boolean(automaticChecksKey).value_or(false);
}

void UpdateChecker::setAutomaticallyChecksForUpdates(bool on)
{
    Defaults::standard().setBoolean(automaticChecksKey, on);
    if (on && m_schedule.isActive())
        scheduledTick();
}

void UpdateChecker::scheduledTick()
{
    if (!automaticallyChecksForUpdates())
        return;
    if (m_lastCheckAt && BootTimeClock::now() - *m_lastCheckAt < checkInterval)
        return;
    checkForUpdatesInBackground();
}

void UpdateChecker::checkForUpdates()
{
    check(true);
}

void UpdateChecker::checkForUpdatesInBackground()
{
    check(false);
}

UpdateCheckResult UpdateChecker::failure(const QString& text, const QString& suggestion) const
{
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::failed;
    result.currentVersion = m_currentVersion;
    result.errorText = text;
    result.recoverySuggestion = suggestion;
    return result;
}

void UpdateChecker::check(bool userInitiated)
{
    if (m_reply) {
        // A check is running; when the user asks meanwhile, its outcome is shown.
        m_userInitiated = m_userInitiated || userInitiated;
        return;
    }
    if (m_delegate && !m_delegate->mayPerformUpdateCheck())
        return;
    m_userInitiated = userInitiated;
    m_lastCheckAt = BootTimeClock::now();

    auto& defaults = Defaults::standard();
    std::optional<QString> address = m_delegate ? m_delegate->feedURLString() : std::nullopt;
    if (!address)
        address = defaults.string(feedURLKey);
    if (!address || address->trimmed().isEmpty())
        address = defaultFeedURL;
    const QUrl url(address->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
        report(failure(QStringLiteral("The update address “%1” isn’t an https address.").arg(*address),
                       QStringLiteral("Updates are only read over a secure connection.")));
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMilliseconds);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Pallesk/%1").arg(m_currentVersion));
    request.setRawHeader("Accept", "application/json");
    auto tls = QSslConfiguration::defaultConfiguration();
    if (const auto certificatePath = defaults.string(trustedCertificateKey);
        certificatePath && !certificatePath->isEmpty()) {
        const auto certificates = QSslCertificate::fromPath(*certificatePath, QSsl::Pem);
        if (certificates.isEmpty()) {
            report(failure(
                QStringLiteral("The trusted certificate “%1” couldn’t be read.").arg(*certificatePath),
                QStringLiteral("Check the certificate file in the settings.")));
            return;
        }
        tls.addCaCertificates(certificates);
    }
    request.setSslConfiguration(tls);

    auto* reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > UpdateFeed::maximumSize) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void UpdateChecker::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->property(tooLargeProperty).toBool()) {
        report(failure(QStringLiteral("The update information couldn’t be read."),
                       QStringLiteral("Try again later.")));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        report(failure(QStringLiteral("The update server couldn’t be reached."), reply->errorString()));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        report(failure(QStringLiteral("The update server answered with status %1.").arg(status),
                       QStringLiteral("Try again later.")));
        return;
    }
    UpdateFeed feed;
    try {
        feed = UpdateFeed::parse(reply->read(UpdateFeed::maximumSize + 1));
    } catch (const Error& error) {
        report(failure(error.description(), error.recoverySuggestion().value_or(QString())));
        return;
    }
    UpdateCheckResult result;
    result.currentVersion = m_currentVersion;
    result.latestVersion = feed.versionText;
    result.url = feed.url;
    const auto current = QVersionNumber::fromString(m_currentVersion);
    result.kind = QVersionNumber::compare(feed.version.normalized(), current.normalized()) > 0
                      ? UpdateCheckResult::Kind::updateAvailable
                      : UpdateCheckResult::Kind::upToDate;
    report(result);
}

void UpdateChecker::report(const UpdateCheckResult& result)
{
    const bool userInitiated = m_userInitiated;
    m_userInitiated = false;
    Q_EMIT checkFinished(result, userInitiated);
    switch (result.kind) {
    case UpdateCheckResult::Kind::updateAvailable:
        if (m_presenter.showUpdateAvailable)
            m_presenter.showUpdateAvailable(result);
        break;
    case UpdateCheckResult::Kind::upToDate:
        if (userInitiated && m_presenter.showUpToDate)
            m_presenter.showUpToDate(result);
        break;
    case UpdateCheckResult::Kind::failed:
        if (userInitiated && m_presenter.showFailure)
            m_presenter.showFailure(result);
        else if (!userInitiated)
            qWarning("Update check failed: %s %s", qPrintable(result.errorText),
                     qPrintable(result.recoverySuggestion));
        break;
    }
}

UpdateChecker::Presenter UpdateChecker::standardPresenter()
{
    Presenter presenter;
    presenter.showUpdateAvailable = [](const UpdateCheckResult& result) {
        const bool canOpen = isWebAddress(result.url);
        const QUrl url = result.url;
        Sheets::showApplicationAlert(
            Sheets::Alert::Style::informational, QStringLiteral("A new version of Pallesk is available"),
            QStringLiteral("Pallesk %1 is available; you have %2. You can get it from %3.")
                .arg(result.latestVersion, result.currentVersion, result.url.toDisplayString()),
            canOpen ? QStringList{QStringLiteral("Open Web Page"), QStringLiteral("Later")}
                    : QStringList{QStringLiteral("OK")},
            [canOpen, url](int button) {
                if (canOpen && button == 0)
                    QDesktopServices::openUrl(url);
            });
    };
    presenter.showUpToDate = [](const UpdateCheckResult& result) {
        Sheets::showApplicationAlert(
            Sheets::Alert::Style::informational, QStringLiteral("You’re up to date"),
            QStringLiteral("Pallesk %1 is the newest version available.").arg(result.currentVersion));
    };
    presenter.showFailure = [](const UpdateCheckResult& result) {
        Sheets::showApplicationAlert(Sheets::Alert::Style::warning,
                                     QStringLiteral("Pallesk couldn’t check for updates"),
                                     result.recoverySuggestion.isEmpty()
                                         ? result.errorText
                                         : result.errorText + QLatin1Char('\n') + result.recoverySuggestion);
    };
    return presenter;
}

} // namespace Pallesk
