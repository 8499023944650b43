/*
 * Watches local copies of server files and uploads what applications save into them. Folder events
 * start a short timer, after which the copy's stamp is compared with the last synced one; a
 * difference starts a pass. A pass waits a moment, asks the server whether its file is still the
 * one last seen, asks the user if it is not, uploads, and then reads the server's new date and
 * size. Success, failure and refusal all end in endPass, which either runs another pass or clears
 * isUploading, so a file has one pass at a time.
 */
#include "ServerFileEditor.h"

#include "Error.h"
#include "ExtendedAttributes.h"
#include "FileSystemChange.h"
#include "InotifyWatches.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "MainThread.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "ServerFileCache.h"
#include "UniqueFd.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

QByteArray bytes(const QString& path)
{
    return LocalPath::toBytes(path);
}

QString folderOf(const QString& path)
{
    // A slash at index 0, as in "/a", leaves an empty folder, so the root is answered instead.
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Without a window the question is put for the whole application, so an upload can still ask after
// its pane has gone.
void defaultAsk(QWidget* window, const Sheets::Alert& alert, std::function<void(int)> done)
{
    if (window) {
        QApplication::alert(window);
        Sheets::showAlert(window, alert, std::move(done));
    } else {
        Sheets::showApplicationAlert(alert.style, alert.messageText, alert.informativeText, alert.buttons,
                                     std::move(done));
    }
}

// Sends the copy through the provider's writer; a failure cancels the writer, so the server keeps its copy.
void uploadFile(const QString& localPath, const QString& remotePath, FileSystemProvider& provider)
{
    UniqueFd descriptor(::open(bytes(localPath).constData(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.isValid())
        throw posixProviderError(errno, localPath);
    // The size is taken before reading starts; if fstat fails, the writer is made without one.
    struct stat status {};
    std::optional<qint64> size;
    if (::fstat(descriptor.get(), &status) == 0)
        size = qint64(status.st_size);
    FileWriterPtr writer = provider.makeSizedWriter(remotePath, size);
    try {
        QByteArray buffer(int(ServerFileEditor::uploadChunkBytes), Qt::Uninitialized);
        for (;;) {
            // Throws when the job is cancelled, which takes the same way out as a read error and
            // cancels the writer.
            checkCancelled();
            const ssize_t n = ::read(descriptor.get(), buffer.data(), size_t(buffer.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw posixProviderError(errno, localPath);
            }
            if (n == 0)
                break;
            writer->write(buffer.left(int(n)));
        }
        // Inside the try, so that a failure to complete the file on the server cancels the writer
        // too.
        writer->finish();
    } catch (...) {
        writer->cancel();
        throw;
    }
}

} // namespace

ServerFileEditor& ServerFileEditor::shared()
{
    // The application object is the parent and deletes the editor, so it must exist before the
    // first call.
    static ServerFileEditor* editor = [] {
        auto* made = new ServerFileEditor(ServerFileCache::shared(), {}, qApp);
        return made;
    }();
    return *editor;
}

ServerFileEditor::ServerFileEditor(ServerFileCache& cache, Services services, QObject* parent)
    : QObject(parent), m_cache(cache), m_services(std::move(services))
{
    if (!m_services.ask)
        m_services.ask = defaultAsk;
    // The callback holds a bare pointer to this editor, so the destructor takes it out again. The
    // cache must outlive the editor.
    m_cache.isEditing = [this](const QString& path) { return isEditing(path); };
}

ServerFileEditor::~ServerFileEditor()
{
    m_cache.isEditing = nullptr;
    // At exit the watches may have gone first (both belong to the application object).
    if (!m_watches)
        return;
    for (const auto& file : std::as_const(m_files)) {
        if (file->subscription)
            m_watches->unsubscribe(file->subscription);
    }
}

// Resolves links in the folder but keeps the last name as it is. If /home/a links to /data/a,
// "/home/a/x.txt" and "/data/a/x.txt" share the key "/data/a/x.txt", and the key can still be made
// while the file itself is missing. A folder that cannot be resolved leaves the cleaned path.
QString ServerFileEditor::editKey(const QString& localPath)
{
    const QString path = QDir::cleanPath(
        QDir::isAbsolutePath(localPath) ? localPath : QDir::current().absoluteFilePath(localPath));
    const auto folder = LocalPath::resolved(folderOf(path));
    return folder ? ProviderPath::join(*folder, nameOf(path)) : path;
}

// The cache calls this from whatever thread fetches, so it reads the locked key set and not
// m_files, which has no lock. The key is made before locking, which keeps file system calls
// outside the mutex.
bool ServerFileEditor::isEditing(const QString& localPath) const
{
    const QString key = editKey(localPath);
    std::lock_guard lock(m_keysMutex);
    return m_keys.contains(key);
}

// True for the whole pass, including the delay before it and the time a question to the user stays
// open.
bool ServerFileEditor::isUploading(const QString& localPath) const
{
    const Record file = m_files.value(editKey(localPath));
    return file && file->isUploading;
}

QStringList ServerFileEditor::unsyncedCopies() const
{
    QStringList copies;
    for (const auto& file : std::as_const(m_files)) {
        // isUnsynced covers failed and declined uploads, isUploading a pass under way, and the
        // stamp comparison a save whose events have not been handled yet.
        if (file->isUnsynced || file->isUploading || hasUnsyncedChanges(*file))
            copies.append(file->localPath);
    }
    copies.sort();
    return copies;
}

std::optional<ServerFileEditor::Stamp> ServerFileEditor::fileStamp(const QString& path)
{
    struct stat status {};
    if (::stat(bytes(path).constData(), &status) != 0)
        return std::nullopt;
    // Nanoseconds count: an application may save twice within a millisecond.
    return Stamp{qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                 qint64(status.st_size)};
}

// A missing copy has nothing to upload and counts as unchanged. Any other difference counts, even
// a date that went backwards.
bool ServerFileEditor::hasUnsyncedChanges(const EditedFile& file)
{
    const auto stamp = fileStamp(file.localPath);
    if (!stamp)
        return false;
    return stamp->modifiedAt != file.syncedModifiedAt || stamp->size != file.syncedSizeInBytes;
}

// Registers a copy and takes its present state as the synced one. The cache leaves its copies
// read-only (mode 0444), so the copy is made writable here before an application opens it.
void ServerFileEditor::openForEditing(const QString& localPath, const FileItem& item,
                                      const FileSystemProviderPtr& provider, Pane pane)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const QString key = editKey(localPath);
    // A copy already registered only changes its pane. Taking a new stamp here would pass off
    // edits not yet uploaded as synced.
    if (const Record existing = m_files.value(key)) {
        existing->pane = std::move(pane);
        return;
    }
    ::chmod(bytes(localPath).constData(), 0644);
    auto file = std::make_shared<EditedFile>();
    file->localPath = localPath;
    file->remotePath = item.path;
    file->provider = provider;
    file->pane = std::move(pane);
    file->serverModifiedAt = item.modifiedAt;
    file->serverSizeInBytes = item.sizeInBytes;
    if (const auto stamp = fileStamp(localPath)) {
        file->syncedModifiedAt = stamp->modifiedAt;
        file->syncedSizeInBytes = stamp->size;
    }
    file->coalesce = new QTimer(this);
    file->coalesce->setSingleShot(true);
    file->coalesce->setInterval(m_services.coalesceMilliseconds);
    // The connection holds the record, so the record lives at least as long as its timer, a child
    // of the editor.
    connect(file->coalesce, &QTimer::timeout, this, [this, file] { changeSeen(file); });
    m_files.insert(key, file);
    {
        // m_keys repeats the keys of m_files for isEditing; both must change together.
        std::lock_guard lock(m_keysMutex);
        m_keys.insert(key);
    }
    watch(file);
}

// Watches the folder rather than the file, because many applications save by renaming a new file
// over the old one, and a watch on the old file would not see the next save. The handler holds the
// record weakly, so a subscription does not keep it alive.
void ServerFileEditor::watch(const Record& file)
{
    const QByteArray name = bytes(nameOf(file->localPath));
    std::weak_ptr<EditedFile> weak = file;
    m_watches = &InotifyWatches::shared();
    file->subscription = m_watches->subscribe(
        bytes(folderOf(file->localPath)), [this, weak, name](const InotifyWatches::Event& event) {
            const Record watched = weak.lock();
            if (!watched)
                return;
            // The folder's watch went away (the folder was removed or replaced): watch it again once the
            // events have settled, when it is there.
            if (event.mask & IN_IGNORED) {
                InotifyWatches::shared().unsubscribe(watched->subscription);
                // Zero tells changeSeen to subscribe again.
                watched->subscription = 0;
            }
            // An event without a name is about the folder itself and may concern the copy as well.
            const bool concernsCopy = event.name.isEmpty() || event.name == name;
            // A running timer is not restarted: a burst of events leads to one check, a fixed time
            // after the first of them.
            if (concernsCopy && !watched->coalesce->isActive())
                watched->coalesce->start();
        });
}

void ServerFileEditor::changeSeen(const Record& file)
{
    // Subscribing comes before the comparison, so a save made while no watch was in place still
    // shows in the stamp.
    if (!file->subscription)
        watch(file);
    if (!hasUnsyncedChanges(*file))
        return;
    if (file->isUploading) {
        // During a pass the copy differs from the synced stamp anyway. Only a stamp other than the
        // handled one means a further save, which endPass then answers with another pass.
        if (fileStamp(file->localPath) != file->handledStamp)
            file->changedDuringUpload = true;
        return;
    }
    syncChanges(file);
}

// Starts a pass. isUploading is set before the delay, so that further events do not start a second
// one, and the mark is written before anything is sent, so that moveAside finds the copy if the
// program ends during the upload.
void ServerFileEditor::syncChanges(const Record& file)
{
    file->isUploading = true;
    file->changedDuringUpload = false;
    file->handledStamp = fileStamp(file->localPath);
    markUnsynced(file, true);
    QTimer::singleShot(m_services.delayMilliseconds, this, [this, file] { pass(file); });
}

void ServerFileEditor::pass(const Record& file)
{
    // The stamp is taken anew, so saves made during the delay go up together. Such a save has also
    // set changedDuringUpload; the extra pass it causes finds the stamps equal and ends without an
    // upload.
    const auto stamp = fileStamp(file->localPath);
    file->handledStamp = stamp;
    if (!stamp || !hasUnsyncedChanges(*file)) {
        endPass(file);
        return;
    }
    uploadChanges(file, *stamp);
}

void ServerFileEditor::endPass(const Record& file)
{
    // isUploading stays true while the next pass is waiting, and passEnded is emitted only when
    // none follows.
    if (file->changedDuringUpload) {
        file->changedDuringUpload = false;
        QTimer::singleShot(m_services.delayMilliseconds, this, [this, file] { pass(file); });
        return;
    }
    file->isUploading = false;
    // After a failed or declined upload the mark stays on the copy.
    if (!file->isUnsynced)
        markUnsynced(file, false);
    Q_EMIT passEnded(file->localPath);
}

// Looks at the server's file before overwriting it. The job works on its own copies of provider
// and path, not on the record. If the look fails nothing is uploaded, as a change on the server
// could not be ruled out.
void ServerFileEditor::uploadChanges(const Record& file, const Stamp& stamp)
{
    const auto provider = file->provider;
    const QString remotePath = file->remotePath;
    Jobs::run(
        this, [provider, remotePath] { return provider->existingItem(remotePath); },
        [this, file, stamp](JobResult<std::optional<FileItem>>& result) {
            if (!result.hasValue()) {
                reportFailure(file, result.error());
                endPass(file);
                return;
            }
            const std::optional<FileItem> item = result.get();
            if (!serverCopyChanged(*file, item)) {
                upload(file, stamp);
                return;
            }
            confirmOverwrite(file, item, [this, file, stamp](bool accepted) {
                if (accepted) {
                    upload(file, stamp);
                    return;
                }
                // Declined: this change counts as handled; the next one asks again.
                file->syncedModifiedAt = stamp.modifiedAt;
                file->syncedSizeInBytes = stamp.size;
                // The stamps now agree, so this flag alone keeps the copy among the unsynced ones
                // and its mark in place.
                file->isUnsynced = true;
                endPass(file);
            });
        });
}

void ServerFileEditor::upload(const Record& file, const Stamp& stamp)
{
    showStatus(*file, QStringLiteral("Uploading \u201C%1\u201D\u2026").arg(fileName(*file)));
    const auto provider = file->provider;
    const QString localPath = file->localPath;
    const QString remotePath = file->remotePath;
    Jobs::runOnThread(
        this, [localPath, remotePath, provider] { uploadFile(localPath, remotePath, *provider); },
        [this, file, stamp](JobResult<void>& result) {
            if (!result.hasValue()) {
                reportFailure(file, result.error());
                endPass(file);
                return;
            }
            uploaded(file, stamp);
        });
}

// Asks the server for the file it now holds, since its date is what the next check compares with.
// Without this the editor's own upload would look like somebody else's change.
void ServerFileEditor::uploaded(const Record& file, const Stamp& stamp)
{
    const auto provider = file->provider;
    const QString remotePath = file->remotePath;
    Jobs::run(
        this, [provider, remotePath] { return provider->item(remotePath); },
        [this, file, stamp](JobResult<FileItem>& result) {
            if (result.hasValue()) {
                file->serverModifiedAt = result.get().modifiedAt;
                file->serverSizeInBytes = result.get().sizeInBytes;
            } else {
                // The upload itself succeeded and still counts as saved. With the size forgotten,
                // the next save asks before overwriting if the server gives a size.
                file->serverModifiedAt.reset();
                file->serverSizeInBytes.reset();
            }
            // The stamp from before the upload: a change made during it is still unsynced.
            file->syncedModifiedAt = stamp.modifiedAt;
            file->syncedSizeInBytes = stamp.size;
            file->isUnsynced = false;
            showStatus(*file, QStringLiteral("Saved \u201C%1\u201D to %2")
                                  .arg(fileName(*file), file->provider->displayName()));
            const QString folder =
                ProviderPath::parent(file->remotePath).value_or(file->provider->rootPath());
            // Listings of the folder still show the old size and date.
            FileSystemChange{file->provider->id(), {folder}}.post();
            endPass(file);
        });
}

void ServerFileEditor::markUnsynced(const Record& file, bool unsynced)
{
    // The attribute lies on the file and so outlasts the program. Failures are ignored; they do
    // not stop the upload.
    if (unsynced)
        (void)ExtendedAttributes::set(file->localPath, QString::fromLatin1(unsyncedAttribute), "1");
    else
        (void)ExtendedAttributes::remove(file->localPath, QString::fromLatin1(unsyncedAttribute));
}

bool ServerFileEditor::serverCopyChanged(const EditedFile& file, const std::optional<FileItem>& item)
{
    if (!item)
        return true;
    if (item->sizeInBytes != file.serverSizeInBytes)
        return true;
    // Without both dates the equal sizes decide.
    if (!item->modifiedAt || !file.serverModifiedAt)
        return false;
    // Dates 999 ms apart still count as the same version, 1000 ms as changed, which allows for
    // servers that keep whole seconds.
    return std::llabs(item->modifiedAt->msecsTo(*file.serverModifiedAt)) >= 1000;
}

void ServerFileEditor::confirmOverwrite(const Record& file, const std::optional<FileItem>& item,
                                        std::function<void(bool)> done)
{
    const QString name = fileName(*file);
    const QString server = file->provider->displayName();
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    if (!item) {
        alert.messageText = QStringLiteral("\u201C%1\u201D was deleted from %2").arg(name, server);
        alert.informativeText = QStringLiteral(
            "It was removed from the server after you opened it. Uploading your version puts it back.");
    } else {
        alert.messageText = QStringLiteral("\u201C%1\u201D changed on %2").arg(name, server);
        alert.informativeText = QStringLiteral("Someone changed it on the server after you opened it. "
                                               "Uploading your version replaces their changes.");
    }
    alert.buttons = {QStringLiteral("Upload Anyway"), QStringLiteral("Don\u2019t Upload")};
    alert.cancelButton = 1;
    // Button 0 is "Upload Anyway"; any other answer counts as declined.
    present(file, alert, [done = std::move(done)](int button) { done(button == 0); });
}

void ServerFileEditor::reportFailure(const Record& file, const std::exception_ptr& error)
{
    // Set before the cancellation check, so a cancelled upload also keeps its mark, though it
    // shows no message. The synced stamp stays as it was, so the next event for the copy tries
    // again.
    file->isUnsynced = true;
    if (isCancellation(error))
        return;
    const QString message = QStringLiteral("Couldn\u2019t save \u201C%1\u201D to %2")
                                .arg(fileName(*file), file->provider->displayName());
    showStatus(*file, message);
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    alert.messageText = message;
    alert.informativeText =
        errorDescription(error) +
        QStringLiteral("\n\nYour changes are still in the copy you\u2019re editing. Save it again to retry.");
    // Nothing waits for this alert; the callers end the pass at once.
    present(file, alert, [](int) {});
}

void ServerFileEditor::present(const Record& file, const Sheets::Alert& alert, std::function<void(int)> done)
{
    // The pane's object is tested first, so its functions are not called once it has gone.
    QWidget* window = file->pane.object && file->pane.window ? file->pane.window() : nullptr;
    m_services.ask(window, alert, std::move(done));
}

void ServerFileEditor::showStatus(const EditedFile& file, const QString& text)
{
    if (file.pane.object && file.pane.showStatus)
        file.pane.showStatus(text);
}

QString ServerFileEditor::fileName(const EditedFile& file)
{
    return nameOf(file.localPath);
}

} // namespace Pallesk
