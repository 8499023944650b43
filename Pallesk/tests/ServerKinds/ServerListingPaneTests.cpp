// Panes over SFTP, FTP and WebDAV stand-ins whose listings never end: the pane shows the count rising, the
// bound ends the listing with its sentence, and leaving the folder ends the listing at the server.
#include "BridgedPane.h"
#include "Error.h"
#include "FTPFileSystemProvider.h"
#include "ListingProgress.h"
#include "PaneCommands.h"
#include "SFTPConnectionError.h"
#include "SFTPFileSystemProvider.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "WebDAVFileSystemProvider.h"

#include <QFile>
#include <QLocale>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = PaneCommands;

// A provider over one of the stand-ins, the folder a pane opens first and the folder that never ends, and
// the stand-in's log of the listings that ended.
struct StandInPane {
    FileSystemProviderPtr provider;
    // Each of these functions holds its provider as well, so the provider lives at least as long
    // as the function does.
    std::function<void(qint64 bound)> setBound;
    QString home;
    QString paced;
    QString log;
    std::unique_ptr<TestServer> server;
};

StandInPane sftpStandIn(const QString& log)
{
    QHash<QString, QString> environment;
    const auto system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    // Inserted after the system's variables, so it wins over an inherited one of the same name.
    environment.insert(QStringLiteral("PALLESK_STANDIN_LOG"), log);
    // The script is started where ssh would be, so there is no host key and no login in this case.
    auto connection = SFTPConnection::start(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral(PALLESK_SFTP_STANDINS "/endless-sftp-server.py")},
        environment,
        [](const QString&) { return std::make_exception_ptr(SFTPConnectionError::connectionClosed()); });
    auto provider = SFTPFileSystemProvider::open(std::move(connection), std::nullopt);
    return {provider,
            [provider](qint64 bound) { provider->setListedItemsLimit(bound); },
            QStringLiteral("/srv"),
            QStringLiteral("/srv/paced"),
            log,
            nullptr};
}

StandInPane ftpStandIn()
{
    auto server = TestServer::start(QStringLiteral(PALLESK_FTP_STANDINS "/endless-ftp.sh"));
    FTPDestination destination;
    destination.host = TestServer::host();
    destination.port = server->port(0);
    destination.username = QString::fromLatin1(passwordAccount.name);
    destination.security = FTPSecurity::none;
    auto provider = FTPFileSystemProvider::connect(destination, QString::fromLatin1(passwordAccount.password),
                                                   std::nullopt);
    // The path is read before the server is moved into the result, as server is null after that.
    const QString log = server->filePath(QStringLiteral("listings.log"));
    return {provider,
            [provider](qint64 bound) { provider->setListedItemsLimit(bound); },
            QStringLiteral("/"),
            QStringLiteral("/paced"),
            log,
            std::move(server)};
}

StandInPane webDAVStandIn()
{
    auto server = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/endless-webdav.sh"));
    // The destination ends in /dav/, so the pane's /paced is /dav/paced/ at the server. That is
    // why the line expected in the log differs from the pane's path.
    const auto destination = WebDAVDestination::parse(
        QStringLiteral("http://127.0.0.1:%1/dav/").arg(server->port()), std::nullopt);
    auto provider = WebDAVFileSystemProvider::connect(*destination, std::nullopt);
    const QString log = server->filePath(QStringLiteral("listings.log"));
    return {provider,
            [provider](qint64 bound) { provider->setListedItemsLimit(bound); },
            QStringLiteral("/"),
            QStringLiteral("/paced"),
            log,
            std::move(server)};
}

// A log that doesn't exist yet reads as empty, which counts as no ended listings.
QString logged(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ServerListingPaneTest : public ::testing::Test {
protected:
    // The count is shown with grouped digits, and the pattern in the test expects the commas of
    // this locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The order matters: the defaults write into this folder, and the two stores below work on the
    // defaults.
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("server-listing-pane-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
};

} // namespace

TEST_F(ServerListingPaneTest, AListingThatNeverEndsShowsItsCountUntilTheBoundOrUntilThePaneLeaves)
{
    const struct {
        const char* kind;
        std::function<StandInPane()> start;
        const char* endedLine;
    } cases[] = {
        {"SFTP", [&] { return sftpStandIn(settingsFolder.filePath(QStringLiteral("sftp.log"))); },
         "ended /srv/paced"},
        {"FTP", ftpStandIn, "ended /paced"},
        {"WebDAV", webDAVStandIn, "ended /dav/paced/"},
    };
    // Some 10,000 new items a second: the count shows after a second and rises, and the bound ends it.
    constexpr qint64 bound = 30'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Declared before the pane, so the pane is destroyed first, while its server still runs.
        auto standIn = c.start();
        BridgedPane pane(standIn.provider, standIn.home, defaults, viewOptions, recentFolders,
                         transfers.queue());
        QStringList errors;
        QObject::connect(&pane.controller, &PaneController::errorPresented,
                         [&](const std::exception_ptr& error) { errors.append(errorDescription(error)); });
        // The home folder has to be listed before the bound is set and the endless folder is
        // opened.
        ASSERT_TRUE(waitUntil([&] { return !pane.controller.isLoading(); }));
        // Waits for a message with a count and leaves it in shown, where the checks below use it.
        const auto showsCount = [&](QString& shown) {
            return waitUntil([&] {
                shown = pane.controller.overlay().message;
                return shown.startsWith(QStringLiteral("Listing… "));
            });
        };

        standIn.setBound(bound);
        pane.controller.navigate(standIn.paced, NavigationIntent::visit());
        QString shown;
        ASSERT_TRUE(showsCount(shown));
        // Matches "Listing… 950 items" and "Listing… 12,345 items", but not a count of 0 or one
        // without commas.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Listing… [1-9][0-9]{0,2}(,[0-9]{3})* items$"))
                        .match(shown)
                        .hasMatch())
            << shown.toStdString();
        // Compares with the text caught above, so one message that stays as it is would fail.
        EXPECT_TRUE(waitUntil([&] { return pane.controller.overlay().message != shown; }))
            << "the count rises";
        // No events run between the two reads, so both must show the same count.
        EXPECT_EQ(pane.controller.progressStatusMessage(), pane.controller.overlay().message);
        // At some 10,000 items a second the bound is reached after about three seconds. The 30,000
        // here are milliseconds and only happen to equal the bound.
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 30'000));
        EXPECT_EQ(errors, QStringList{ListingProgress::tooManyItems(standIn.paced, bound).description()});
        EXPECT_FALSE(pane.controller.isLoading());
        EXPECT_FALSE(pane.controller.overlay().isVisible());
        // A listing that ends with an error leaves the pane in the folder it came from.
        EXPECT_EQ(pane.controller.currentPath(), standIn.home);

        // Without the bound in reach, going back ends the listing at once, at the server too.
        standIn.setBound(ListingProgress::mostItems);
        // The listing that the bound ended may have left its line already, so the check below
        // waits for more lines than there are now.
        const qsizetype ended = logged(standIn.log).count(QLatin1String(c.endedLine));
        pane.controller.navigate(standIn.paced, NavigationIntent::visit());
        ASSERT_TRUE(showsCount(shown));
        pane.send(C::goBack);
        // Checked without waiting: going back must end the loading at once, however long the
        // server takes to notice.
        EXPECT_FALSE(pane.controller.isLoading());
        EXPECT_EQ(pane.controller.currentPath(), standIn.home);
        EXPECT_TRUE(waitUntil([&] { return logged(standIn.log).count(QLatin1String(c.endedLine)) > ended; }))
            << logged(standIn.log).toStdString();
        // The one error is still the one from the bound.
        EXPECT_EQ(errors.size(), 1) << "a listing the pane left ends without a word";
    }
}
