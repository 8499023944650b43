#include "AppSettings.h"
#include "DesktopTransferNotifier.h"
#include "LocalFileSystemProvider.h"
#include "NotificationMonitor.h"
#include "PushStandIn.h"
#include "TemporaryFolder.h"
#include "TransferQueue.h"
#include "TransferTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

constexpr uid_t nobody = 65534;

// Root may write into any folder: for as long as it lives, the whole process (every thread, glibc sees to
// that) acts as nobody, keeping root as its saved identity to come back to.
class UnprivilegedSection {
public:
    // Started by another user than root, the section does nothing, as the folder's mode binds that
    // user anyway.
    UnprivilegedSection() : m_active(::geteuid() == 0)
    {
        // The group goes first: once the effective user is no longer root, the right to change
        // groups freely is gone.
        if (m_active && (::setegid(nobody) != 0 || ::seteuid(nobody) != 0))
            throw std::runtime_error(std::string("dropping privileges failed: ") + std::strerror(errno));
    }
    ~UnprivilegedSection()
    {
        // Coming back takes the reverse order, user before group. A destructor can't report
        // failure by throwing, and later tests must not run under the wrong identity, hence the
        // abort.
        if (m_active && (::seteuid(0) != 0 || ::setegid(0) != 0))
            std::abort();
    }
    UnprivilegedSection(const UnprivilegedSection&) = delete;
    UnprivilegedSection& operator=(const UnprivilegedSection&) = delete;

private:
    bool m_active;
};

} // namespace

TEST(TransferNotifierEndToEnd, ACopyIntoAReadOnlyFolderIsNotifiedAndPushedAsFailed)
{
    TemporaryFolder folder;
    PushStandIn standIn;
    Defaults defaults(QStringLiteral("end-to-end"), folder.path());
    defaults.setString(QStringLiteral("PushService"), QStringLiteral("webhook"));
    // The credentials come from the keyring, as the program reads them (its connection is made here).
    PushCredentials{.webhookURL = standIn.url(QStringLiteral("/hook"))}.save();

    DesktopTransferNotifier::Services notifierServices;
    notifierServices.defaults = &defaults;
    notifierServices.notifiesAboutTransfers = [&] { return AppSettings::notifiesAboutTransfers(defaults); };
    notifierServices.pushesFinishedTransfers = [&] { return AppSettings::pushesFinishedTransfers(defaults); };
    notifierServices.pushService = [&] { return AppSettings::pushService(defaults); };
    auto notifier = std::make_shared<DesktopTransferNotifier>(notifierServices);
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());

    TransferHistory history(folder.filePath(QStringLiteral("history.json")));
    TransferQueue::Services services;
    services.defaults = &defaults;
    services.history = &history;
    services.notifier = notifier;
    TransferQueue queue(std::move(services));

    const auto source = folder.write(QStringLiteral("src/report.txt"), "quarterly figures");
    const auto destination = folder.makeFolder(QStringLiteral("dst"));
    // Mode 0555 has no write bit even for the owner, so nobody can read the source but can't
    // create report.txt in dst.
    ASSERT_EQ(runShell(QStringLiteral("chown -R %1:%1 '%2' && chmod 0555 '%3'")
                           .arg(nobody)
                           .arg(folder.path(), destination)),
              0);
    const auto provider = std::make_shared<LocalFileSystemProvider>();
    const auto job = std::make_shared<TransferJob>(
        makeRequest(TransferKind::copy, {source}, provider, destination, provider));
    {
        // The scope closes before the assertions, so root's identity is back even if one of them
        // ends the test early.
        const UnprivilegedSection unprivileged;
        queue.add(job);
        // Running out of time isn't reported here: the job is then still active, and the check for
        // the failed state catches it.
        QDeadlineTimer deadline(20000);
        while (job->state.isActive() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    ASSERT_EQ(job->state.kind(), TransferJob::State::Kind::failed);
    EXPECT_FALSE(QFile::exists(destination + QStringLiteral("/report.txt")));
    const QString title = QStringLiteral("Copying “report.txt” to “dst” failed");
    const QString message = job->state.errorText();
    // An empty text would let the comparisons below pass without proving anything.
    ASSERT_FALSE(message.isEmpty());

    ASSERT_TRUE(NotificationMonitor::waitForNotifyCalls(1));
    const auto call = NotificationMonitor::notifyCalls().first();
    EXPECT_EQ(call.title, title);
    // The notifier escapes markup in bodies, so this equality needs an error text without <, > or
    // &.
    EXPECT_EQ(call.body, message);
    EXPECT_EQ(call.hints.value("category"), QStringLiteral("string \"transfer.error\""));

    ASSERT_TRUE(standIn.waitForRequests(1)) << standIn.server->log().toStdString();
    const auto pushed =
        QJsonDocument::fromJson(standIn.requests().first().value("body").toString().toUtf8()).object();
    EXPECT_EQ(pushed.value("title").toString(), title);
    EXPECT_EQ(pushed.value("message").toString(), message);
    EXPECT_EQ(pushed.value("failed"), true);
    runShell(QStringLiteral("chmod 0755 '%1'").arg(destination));
}
