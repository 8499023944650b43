/*
 * Implements the helpers shared by the command tests: waiting on the event loop, a redirected
 * trash, a recorder of file system changes, a provider that acts as a server over local files, and
 * a transfer queue that needs no user. The queue hands name clashes to the alert presenter, which
 * answers through the event loop, so a test has to keep that loop running with waitUntil or
 * waitUntilIdle. The environment variable and the notification center are shared by the whole
 * process.
 */
#include "CommandsTestSupport.h"

#include "FileSystemProviderError.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace Pallesk::Testing {

bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The clock is read after the condition has failed, so a condition that comes true in the
        // last round still counts as success.
        if (timer.elapsed() > timeoutMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from using a whole core.
        QThread::msleep(2);
    }
    return true;
}

PrivateTrash::PrivateTrash()
    : m_oldDataHome(qgetenv("XDG_DATA_HOME")), m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
}

PrivateTrash::~PrivateTrash()
{
    // A variable that was unset is removed again rather than set to an empty text, since qgetenv
    // gives an empty result for both.
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

QStringList PrivateTrash::listedBelow(const QString& folder) const
{
    QProcess process;
    // The child process inherits the changed XDG_DATA_HOME, so it lists the private trash.
    process.start(QStringLiteral("/usr/bin/trash-list"), {});
    process.waitForFinished(-1);
    QStringList paths;
    // The folder has to exist, because canonicalFilePath is empty for a missing one. The closing
    // slash keeps a sibling out: "/t/ab/x" is not below "/t/a".
    const auto prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    for (const auto& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // "YYYY-MM-DD HH:MM:SS /original/path"
        const auto path = line.mid(20);
        // The cut of 20 is 10 characters of date, a space, 8 of time and a space. The empty text
        // after the last newline stays empty and fails this test.
        if (path.startsWith(prefix))
            paths.append(path);
    }
    paths.sort();
    return paths;
}

ChangeRecorder::ChangeRecorder()
{
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, this,
                                         [this](const Notification& notification) {
                                             // A notification that cannot be read as a
                                             // FileSystemChange is left out of the list.
                                             if (auto change = FileSystemChange::from(notification))
                                                 changes.append(*change);
                                         });
}

ServerLikeProvider::ServerLikeProvider(QString id)
    : m_id(std::move(id)), m_local(std::make_unique<LocalFileSystemProvider>())
{}
// Defined here, where LocalFileSystemProvider is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
ServerLikeProvider::~ServerLikeProvider() = default;

QList<FileItem> ServerLikeProvider::contentsOfFolder(const QString& path)
{
    return m_local->contentsOfFolder(path);
}
FileItem ServerLikeProvider::item(const QString& path)
{
    return m_local->item(path);
}
FileDetails ServerLikeProvider::details(const QString& path)
{
    return m_local->details(path);
}
void ServerLikeProvider::createFolder(const QString& path)
{
    m_local->createFolder(path);
}
void ServerLikeProvider::copyItem(const QString& source, const QString& destination,
                                  const CopyProgressCallback& progress)
{
    m_local->copyItem(source, destination, progress);
}
void ServerLikeProvider::moveItem(const QString& source, const QString& destination,
                                  const CopyProgressCallback& progress)
{
    m_local->moveItem(source, destination, progress);
}
QString ServerLikeProvider::moveToTrash(const QString& path)
{
    // Matches supportsTrash, which answers false: a caller that tries anyway gets an error and the
    // file stays in place.
    throw FileSystemProviderError::operationFailed(path, QStringLiteral("This server has no Trash."));
}
void ServerLikeProvider::deleteItem(const QString& path)
{
    m_local->deleteItem(path);
}
FileChunkStream ServerLikeProvider::readContents(const QString& path)
{
    return m_local->readContents(path);
}
FileWriterPtr ServerLikeProvider::makeWriter(const QString& path)
{
    return m_local->makeWriter(path);
}
std::optional<QUrl> ServerLikeProvider::url(const QString& path) const
{
    if (!hasURLs)
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("sftp"));
    url.setUserName(QStringLiteral("tester"));
    url.setHost(QStringLiteral("example.org"));
    url.setPath(path);
    return url;
}

std::shared_ptr<ServerLikeProvider> makeServerLikeProvider(const QString& id)
{
    return std::make_shared<ServerLikeProvider>(id);
}

std::function<void()> AnsweringAlertPresenter::askConflict(const TransferConflictQuestion& question,
                                                           ConflictAnswer answer)
{
    questions.append(question);
    // Copied now, so a later change of response does not alter an answer already queued, and the
    // lambda does not need this object.
    const auto code = response;
    // Queued, so the answer arrives after askConflict has returned and not from inside the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [answer, code] { answer(code, false); }, Qt::QueuedConnection);
    // The returned function does nothing; calling it does not hold back the queued answer.
    return [] {};
}

void AnsweringAlertPresenter::showFailure(const QString& description, const std::optional<QString>&,
                                          const std::optional<QString>&)
{
    failures.append(description);
}

TestTransferQueue::TestTransferQueue()
    : m_defaults(std::make_unique<Defaults>(QStringLiteral("queue-test"), m_settings.path()))
{
    TransferQueue::Services services;
    services.defaults = m_defaults.get();
    services.alerts = alerts;
    m_queue = std::make_unique<TransferQueue>(std::move(services));
    FileUndo::shared().attach(*m_queue);
}

// Members are destroyed in reverse order: the queue, then the Defaults it points to, then the
// folder of the settings.
TestTransferQueue::~TestTransferQueue() = default;

bool TestTransferQueue::waitUntilIdle()
{
    // Finished jobs stay in the list, so their state is checked, not the number of jobs. The file
    // undo has to be idle too. On a timeout the answer is false.
    return waitUntil([this] {
        for (const auto& job : m_queue->jobs()) {
            if (job->state.isActive())
                return false;
        }
        return FileUndo::shared().isIdle();
    });
}

bool exists(const QString& path)
{
    // QFileInfo::exists follows links and is false for a link whose target is gone; isSymLink
    // catches that case.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace Pallesk::Testing
