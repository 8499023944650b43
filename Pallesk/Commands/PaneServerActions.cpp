/*
 * Moves files between a server pane and this computer, and hands out web addresses, signed
 * download links and upload pages for what the pane shows. The can… rules decide both which
 * commands are enabled and, with small differences, which menu entries appear; perform routes a
 * command to its action. Actions take the folder, paths and provider from the pane first and pass
 * them into dialog callbacks and jobs, since the pane may show something else by the time these
 * answer. Transfers end in the queue, links on the clipboard. Members set in the services replace
 * the shared clipboard, queue, server store, dialogs and clock.
 */
#include "PaneServerActions.h"

#include "AvailableName.h"
#include "CommandRouter.h"
#include "FileRequestForm.h"
#include "FileSystemChange.h"
#include "Jobs.h"
#include "LinkLifetimes.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "ObjectLinkSharing.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "PaneFileCommands.h"
#include "PaneMenuQueries.h"
#include "ProviderPath.h"
#include "SavedServerStore.h"
#include "TransferJobTexts.h"
#include "TransferQueue.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeView>

#include <algorithm>

namespace Pallesk {

namespace {

namespace C = PaneCommands;

// The pane's provider as a sharer of links and upload pages (an object store), or null; it keeps the
// provider alive.
std::shared_ptr<ObjectLinkSharing> linkSharing(const PaneCommandHost& host)
{
    // The aliasing constructor points at the sharing interface but uses the provider's own
    // reference count. A job can therefore hold the result after the pane has moved to another
    // provider, and the object is still deleted once, through its original owner.
    const auto provider = host.provider();
    auto* sharing = dynamic_cast<ObjectLinkSharing*>(provider.get());
    return sharing ? std::shared_ptr<ObjectLinkSharing>(provider, sharing) : nullptr;
}

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

// Qt's own file dialog taking files and folders together: its views take several rows of either kind, and
// its accept button takes the chosen rows as they are (the stock dialog opens a chosen folder, or refuses a
// chosen file, instead).
class FilesAndFoldersDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The order matters: the views exist as child widgets only in Qt's own dialog, so the native
    // one is turned off first, and setFileMode resets the views' selection mode, so the wanted
    // mode is set after it.
    void takeFilesAndFolders(bool multiple)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        // Directory mode lists files as well as folders as long as ShowDirsOnly is off, which lets
        // both kinds of row be selected.
        setFileMode(QFileDialog::Directory);
        m_takesFilesAndFolders = true;
        for (auto* view : findChildren<QAbstractItemView*>()) {
            if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
                view->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
        }
    }

    void accept() override
    {
        if (!m_takesFilesAndFolders) {
            QFileDialog::accept();
            return;
        }
        const QStringList chosen = selectedFiles();
        // The dialog stays open when nothing is chosen or when one of the names, for example a
        // mistyped one, does not exist. all_of is true for an empty list, so emptiness is tested
        // separately.
        if (chosen.isEmpty() || !std::all_of(chosen.begin(), chosen.end(),
                                             [](const QString& path) { return QFileInfo::exists(path); }))
            return;
        // Past QFileDialog's own check, which takes no folder in a dialog for files.
        QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
    }

private:
    bool m_takesFilesAndFolders = false;
};

// A file dialog as a sheet.
void showFileDialog(QWidget* window, const LocalPathPanel& panel,
                    std::function<void(std::optional<QStringList>)> done)
{
    // The panel's message becomes the dialog's window title. Without a window the dialog has no
    // parent.
    auto* dialog = new FilesAndFoldersDialog(window ? window->window() : nullptr, panel.message);
    dialog->setObjectName(panel.identifier);
    // The dialog is shown with open() and has no owner waiting for it, so it frees itself after
    // closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    // ReadOnly takes away the dialog's means to change the file system, the creation of folders
    // among them.
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateFolders);
    // Upload asks for files and folders and gets the adapted views; Download To asks for folders
    // alone and gets the stock directory dialog with files hidden. The remaining case is a dialog
    // for files.
    if (panel.canChooseFiles && panel.canChooseFolders) {
        dialog->takeFilesAndFolders(panel.allowsMultipleSelection);
    } else if (panel.canChooseFolders) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
    }
    // done gets the chosen paths, or nullopt for a cancelled dialog. Deletion on close is deferred
    // to the event loop, so the dialog can still be asked for its files here.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (result == QDialog::Accepted)
            done(dialog->selectedFiles());
        else
            done(std::nullopt);
    });
    dialog->open();
}

// What the job of requestFiles brings back. folderPath is the folder really created, whose name
// can differ from the one typed in the form.
struct FileRequest {
    QString folderPath;
    ObjectLinkSharing::SignedLink link;
};

} // namespace

PaneServerActions::PaneServerActions(PaneCommandHost& host, Services services)
    : m_host(host), m_services(std::move(services))
{}

void PaneServerActions::registerCommandSet(Services services)
{
    // The factory keeps its own copy of the services and gives a further copy to the set it makes
    // for a host, so sets do not share that struct. Pointers inside it still lead to the same
    // objects, which must outlive the sets.
    PaneCommandSets::add({registrationName, QString(), [services](PaneCommandHost& host) {
                              return std::make_unique<PaneServerActions>(host, services);
                          }});
}

// The server commands of the feature list (PresentFeatures).
void registerServerActions()
{
    PaneServerActions::registerCommandSet();
}

const QStringList& PaneServerActions::commandIDs()
{
    // An id added here also needs a branch in isEnabled and in perform: isEnabled answers true for
    // an id it does not know, and perform ignores it.
    static const QStringList ids{C::upload,        C::downloadSelection, C::copyWebURL,
                                 C::openInBrowser, C::copyDownloadLink,  C::requestFiles};
    return ids;
}

bool PaneServerActions::handles(const QString& id) const
{
    return commandIDs().contains(id);
}

bool PaneServerActions::isEnabled(const QString& id) const
{
    if (id == C::upload)
        return canUploadHere();
    if (id == C::downloadSelection)
        return canDownloadSelection();
    if (id == C::requestFiles)
        return canRequestFiles();
    if (id == C::copyWebURL || id == C::openInBrowser)
        return canOpenWebURL();
    if (id == C::copyDownloadLink)
        return !downloadLinkItems().isEmpty();
    return true;
}

QList<ContextMenuEntry> PaneServerActions::contextMenuEntries() const
{
    using E = ContextMenuEntry;
    namespace G = ContextMenuGroups;
    QList<E> entries;
    // Upload… is listed on a server pane even where canUploadHere refuses, for example on a
    // read-only one; isEnabled applies the stricter rule. The other entries appear only when their
    // own rule holds.
    if (isServerPane())
        entries << E::command(QStringLiteral("Upload…"), C::upload).inGroup(G::folderServer, 10);
    if (canRequestFiles())
        entries << E::command(QStringLiteral("Request Files…"), C::requestFiles).inGroup(G::folderServer, 20);
    if (canDownloadSelection())
        entries
            << E::command(QStringLiteral("Download To…"), C::downloadSelection).inGroup(G::itemTransfer, 10);
    // Computed once for two entries, because the rule looks up the saved server and walks the
    // selected paths.
    const bool webURL = canOpenWebURL();
    if (webURL)
        entries << E::command(QStringLiteral("Copy Web URL"), C::copyWebURL).inGroup(G::copyWeb, 10);
    // The menu builder captures nothing: its items send their command through the router, so the
    // menu needs no pointer to this object and no guard.
    if (!downloadLinkItems().isEmpty())
        entries << E::submenu(QStringLiteral("Copy Download Link"), [] {
                       return makeDownloadLinkMenu();
                   }).inGroup(G::copyWeb, 20);
    if (webURL)
        entries << E::command(QStringLiteral("Open in Browser"), C::openInBrowser).inGroup(G::copyWeb, 30);
    return entries;
}

void PaneServerActions::perform(const Command& command)
{
    const QString& id = command.id;
    if (id == C::upload)
        upload();
    else if (id == C::downloadSelection)
        downloadSelection();
    else if (id == C::copyWebURL)
        copyWebURL();
    else if (id == C::openInBrowser)
        openInBrowser();
    else if (id == C::copyDownloadLink)
        copyDownloadLink(command.tag);
    else if (id == C::requestFiles)
        requestFiles();
}

// MARK: Rules

bool PaneServerActions::isServerPane() const
{
    return PaneMenuQueries::isServer(*m_host.provider());
}

bool PaneServerActions::canUploadHere() const
{
    const auto provider = m_host.provider();
    // Being on a server is not enough: the pane must be writable, show files rather than managed
    // objects, stand in a folder that may hold files, and have no file search. upload() sends to
    // currentPath(), so these conditions are about that folder, not about the selection.
    return isServerPane() && !m_host.isReadOnly() && !provider->listsManagedObjects() &&
           !provider->forbidsFiles(m_host.currentPath()) && !m_host.hasFileSearch();
}

bool PaneServerActions::canDownloadSelection() const
{
    // Looser than the upload rule: a read-only pane or one with a file search qualifies too, since
    // a download only reads from the server.
    return isServerPane() && !m_host.provider()->forbidsFiles(m_host.currentPath()) &&
           !m_host.selectedRows().isEmpty();
}

bool PaneServerActions::canRequestFiles() const
{
    const auto provider = m_host.provider();
    // The conditions of canUploadHere, except that the provider must be able to share links
    // instead of merely being a server.
    return linkSharing(m_host) && !m_host.isReadOnly() && !provider->listsManagedObjects() &&
           !provider->forbidsFiles(m_host.currentPath()) && !m_host.hasFileSearch();
}

bool PaneServerActions::canOpenWebURL() const
{
    if (!isServerPane())
        return false;
    const auto paths = selectedPathsOrCurrentFolder();
    const auto server = servers().serverForProviderID(m_host.provider()->id());
    // A saved web address decides alone: if it covers none of the paths the answer is false, even
    // for an object store. webURLsForSelection makes the same choice, so the two must change
    // together. One path with an address is enough.
    if (server && server->webAddress)
        return std::any_of(paths.begin(), paths.end(),
                           [&](const QString& path) { return server->webURL(path).has_value(); });
    // Judged by the path alone, without asking the server. A path of one component has no object
    // address; one of two, such as "photos" and "a.jpg", does.
    if (linkSharing(m_host))
        return std::any_of(paths.begin(), paths.end(),
                           [](const QString& path) { return ProviderPath::components(path).size() >= 2; });
    return false;
}

QList<FileItem> PaneServerActions::downloadLinkItems() const
{
    QList<FileItem> files;
    if (!linkSharing(m_host))
        return files;
    // Folders are left out, because a signed link is made for a single file: two files and a
    // folder give two links. An empty list also serves as the sign that the command is not
    // available.
    for (const auto& item : m_host.selectedItems()) {
        if (!item.isDirectory)
            files.append(item);
    }
    return files;
}

QString PaneServerActions::shownFolderName() const
{
    const auto provider = m_host.provider();
    const QString folder = m_host.currentPath();
    // The root folder has no name of its own in its path, so the provider's name stands in for it.
    if (folder == provider->rootPath())
        return provider->displayName();
    return ProviderPath::lastComponent(folder);
}

QStringList PaneServerActions::selectedPathsOrCurrentFolder() const
{
    // The result is never empty: with nothing selected, the web address commands act on the folder
    // the pane shows.
    QStringList paths = m_host.selectedItemPaths();
    if (paths.isEmpty())
        paths.append(m_host.currentPath());
    return paths;
}

// MARK: Upload and download

void PaneServerActions::upload()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    QWidget* window = m_host.window();
    // The rule is checked again here, since the method can be called without isEnabled having been
    // asked. The window is needed to carry the dialog.
    if (!canUploadHere() || !window)
        return;
    LocalPathPanel panel;
    panel.identifier = QStringLiteral("Upload");
    panel.canChooseFiles = true;
    panel.canChooseFolders = true;
    panel.allowsMultipleSelection = true;
    panel.prompt = QStringLiteral("Upload");
    panel.message = QStringLiteral("Choose files and folders to upload to ") + quoted(shownFolderName()) +
                    QStringLiteral(".");
    // Folder and provider are fixed before the dialog opens, so the files go to the place named in
    // its message even if the pane navigates away meanwhile.
    const QString folder = m_host.currentPath();
    const auto provider = m_host.provider();
    chooseLocalPaths(window, panel,
                     [self = QPointer(this), folder, provider](const std::optional<QStringList>& chosen) {
                         // The pane may have closed while the dialog was open; nullopt means it
                         // was cancelled.
                         if (!self || !chosen)
                             return;
                         QStringList paths;
                         for (const auto& path : *chosen)
                             paths.append(ProviderPath::normalize(path));
                         // Source and destination come as pairs of paths and provider: local paths
                         // on this computer first, then the server folder. downloadSelection
                         // passes the same pairs the other way round.
                         PaneFileCommands::enqueueTransferJob(TransferKind::copy, paths,
                                                              LocalFileSystemProvider::thisComputer(), folder,
                                                              provider, self->m_host.window(), self->queue());
                     });
}

QString PaneServerActions::downloadMessage(const QList<FileItem>& items)
{
    // One selected item is named, as in "Choose where to download “a.txt”."; three give "Choose
    // where to download 3 items."
    if (items.size() == 1)
        return QStringLiteral("Choose where to download ") + quoted(items.first().name) + QStringLiteral(".");
    return QStringLiteral("Choose where to download %1 items.").arg(items.size());
}

void PaneServerActions::downloadSelection()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    QWidget* window = m_host.window();
    if (!canDownloadSelection() || !window)
        return;
    const auto items = m_host.selectedItems();
    LocalPathPanel panel;
    panel.identifier = QStringLiteral("DownloadTo");
    panel.canChooseFiles = false;
    panel.canChooseFolders = true;
    panel.canCreateFolders = true;
    panel.prompt = QStringLiteral("Download");
    panel.message = downloadMessage(items);
    // Taken before the dialog opens, so a later change of selection does not alter what is
    // downloaded.
    const QStringList paths = m_host.selectedItemPaths();
    const auto provider = m_host.provider();
    chooseLocalPaths(window, panel,
                     [self = QPointer(this), paths, provider](const std::optional<QStringList>& chosen) {
                         // The list is tested for emptiness because first() below requires an
                         // element.
                         if (!self || !chosen || chosen->isEmpty())
                             return;
                         // The transfer engine checks every server name before it becomes a local one.
                         PaneFileCommands::enqueueTransferJob(
                             TransferKind::copy, paths, provider, ProviderPath::normalize(chosen->first()),
                             LocalFileSystemProvider::thisComputer(), self->m_host.window(), self->queue());
                     });
}

// MARK: Web addresses

void PaneServerActions::webURLsForSelection(std::function<void(QList<QUrl>)> done)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const QStringList paths = selectedPathsOrCurrentFolder();
    const auto provider = m_host.provider();
    const auto server = servers().serverForProviderID(provider->id());
    const auto s3 = linkSharing(m_host);
    // This branch needs no job: addresses are worked out from the saved server and done runs
    // before the method returns. In the other branch done runs later, so callers must cope with
    // both. With neither a saved server nor link sharing, done gets an empty list.
    if ((server && server->webAddress) || !s3) {
        QList<QUrl> urls;
        for (const auto& path : paths) {
            // Paths outside the server's web address are skipped, so the list can be shorter than
            // the selection.
            if (const auto url = server ? server->webURL(path) : std::nullopt)
                urls.append(*url);
        }
        done(urls);
        return;
    }
    // The object addresses may need the bucket's region, which is asked of the server.
    Jobs::run(
        this,
        [s3, paths] {
            QList<QUrl> urls;
            for (const auto& path : paths) {
                if (const auto url = s3->webURL(path))
                    urls.append(*url);
            }
            return urls;
        },
        [done = std::move(done)](JobResult<QList<QUrl>>& result) {
            // A failed job is reported as an empty list, not as an error; copyWebURL and
            // openInBrowser then do nothing.
            done(result.hasValue() ? result.get() : QList<QUrl>());
        });
}

void PaneServerActions::copyWebURL()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    webURLsForSelection([self = QPointer(this)](const QList<QUrl>& urls) {
        // Without addresses the clipboard keeps what it held.
        if (!self || urls.isEmpty())
            return;
        QStringList lines;
        // The encoded form is copied, so a space in a name becomes %20 and the address stays in
        // one piece when pasted.
        for (const auto& url : urls)
            lines.append(QString::fromUtf8(url.toEncoded()));
        self->copyLines(lines);
    });
}

void PaneServerActions::openInBrowser()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    webURLsForSelection([self = QPointer(this)](const QList<QUrl>& urls) {
        if (!self)
            return;
        // The cap keeps a large selection from opening a browser page per item; mid() returns the
        // whole list when it is shorter than the cap.
        for (const auto& url : urls.mid(0, maximumOpenedURLs)) {
            if (self->m_services.openURL)
                self->m_services.openURL(url);
            else
                QDesktopServices::openUrl(url);
        }
    });
}

// MARK: Download links

QMenu* PaneServerActions::makeDownloadLinkMenu()
{
    // The menu has no parent, so whoever asked for it owns it.
    auto* menu = new QMenu(QStringLiteral("Copy Download Link"));
    // The lifetime travels as the command's tag, in seconds, and perform hands that tag to
    // copyDownloadLink: a lifetime of one hour would be 3600.
    for (const auto& lifetime : LinkLifetimes::all())
        CommandRouter::shared().bind(menu->addAction(lifetime.title), C::copyDownloadLink, {},
                                     int(lifetime.seconds));
    return menu;
}

void PaneServerActions::copyDownloadLink(qint64 lifetimeSeconds)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const auto s3 = linkSharing(m_host);
    if (!s3)
        return;
    QStringList paths;
    for (const auto& item : downloadLinkItems())
        paths.append(item.path);
    if (paths.isEmpty())
        return;
    // Links are signed in a job and copied only when the whole list has come back. If one fails,
    // the error is presented and the clipboard stays as it was.
    Jobs::run(
        this,
        [s3, paths, lifetimeSeconds] {
            QList<ObjectLinkSharing::SignedLink> links;
            for (const auto& path : paths) {
                // Asked before each file, so that a long selection can be cancelled between two
                // links.
                checkCancelled();
                links.append(s3->downloadLink(path, lifetimeSeconds));
            }
            return links;
        },
        [this, lifetimeSeconds](JobResult<QList<ObjectLinkSharing::SignedLink>>& result) {
            if (!result.hasValue()) {
                m_host.presentError(result.error());
                return;
            }
            QStringList lines;
            QList<QDateTime> expiries;
            for (const auto& link : result.get()) {
                lines.append(QString::fromUtf8(link.url.toEncoded()));
                expiries.append(link.expiresAt);
            }
            // The links are copied before any warning: a short-lived link is still usable, and the
            // copy does not depend on a window being there.
            copyLines(lines);
            QWidget* window = m_host.window();
            if (const auto warning = earlyExpiryWarning(expiries, lifetimeSeconds, now());
                warning && window) {
                if (m_services.tell)
                    m_services.tell(window, *warning);
                else
                    Sheets::showAlert(window, *warning);
            }
        });
}

std::optional<Sheets::Alert> PaneServerActions::earlyExpiryWarning(const QList<QDateTime>& expiries,
                                                                   qint64 lifetimeSeconds,
                                                                   const QDateTime& now)
{
    // min_element gives no element to read for an empty list, so that case leaves first.
    if (expiries.isEmpty())
        return std::nullopt;
    const QDateTime earliest = *std::min_element(expiries.begin(), expiries.end());
    // A minute of slack covers the time between signing and this check. With a lifetime of 3600
    // seconds and now at 12:00:05, the threshold is 12:59:05: a link signed at 12:00:00 expires at
    // 13:00:00 and passes, while one that ends at 12:30:00 brings the warning.
    const QDateTime threshold = now.addSecs(lifetimeSeconds - 60);
    if (earliest >= threshold)
        return std::nullopt;
    Sheets::Alert alert;
    alert.messageText =
        (expiries.size() == 1 ? QStringLiteral("The link works") : QStringLiteral("The links work")) +
        QStringLiteral(" until ") + expiryText(earliest);
    alert.informativeText =
        QStringLiteral("This account signs in with temporary keys, which expire then. An "
                       "access key that doesn\u2019t expire can sign links for up to 7 days.");
    alert.style = Sheets::Alert::Style::informational;
    return alert;
}

QString PaneServerActions::expiryText(const QDateTime& date)
{
    const QLocale locale;
    // Expiry times may come in another time zone, so they are turned into the user's local time
    // before the date and the time are formatted separately.
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), JobTextFormats::mediumDateFormat(locale)) + u' ' +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// MARK: File requests

Sheets::Alert PaneServerActions::uploadLinkAlert(const QString& folderName, const QDateTime& expiry)
{
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("The upload link is copied");
    alert.informativeText = QStringLiteral("Anyone with it can upload files to ") + quoted(folderName) +
                            QStringLiteral(" until ") + expiryText(expiry) +
                            QStringLiteral(". They can\u2019t see or download what\u2019s there.");
    alert.style = Sheets::Alert::Style::informational;
    return alert;
}

void PaneServerActions::requestFiles()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    QWidget* window = m_host.window();
    const auto s3 = linkSharing(m_host);
    if (!canRequestFiles() || !s3 || !window)
        return;
    // Shared, because the answer callback reads the form's fields after this method has returned.
    auto form = std::make_shared<FileRequestForm>();
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Request Files in ") + quoted(shownFolderName());
    alert.informativeText =
        QStringLiteral("Pallesk makes a new folder here, and a link to a page where anyone "
                       "can upload files into it without seeing what\u2019s there.");
    alert.buttons = {QStringLiteral("Create Link"), QStringLiteral("Cancel")};
    alert.style = Sheets::Alert::Style::informational;
    const QString folder = m_host.currentPath();
    const QPointer<QWidget> requestWindow(window);
    const auto provider = m_host.provider();
    auto answered = [self = QPointer(this), form, folder, provider, s3, requestWindow](int button) {
        // The number is the index in alert.buttons: 0 is Create Link, 1 is Cancel.
        if (!self || button != 0)
            return;
        // The fields are read here, before the job starts, because widgets may be used on the main
        // thread only.
        const QString name = form->folderName();
        const auto message = form->message();
        const qint64 lifetime = form->lifetimeSeconds();
        self->m_host.showStatusText(QStringLiteral("Creating the upload link\u2026"));
        Jobs::run(
            self.data(),
            [provider, s3, folder, name, message, lifetime] {
                // A free name, so that no page is ever made for a folder that already holds files.
                const QString path =
                    FileNaming::createWithAvailableName(name, folder, false, [&](const QString& candidate) {
                        provider->createFolder(candidate);
                    });
                // The page is made for the path returned above, not for the typed name, so it
                // belongs to the folder just created even when another name had to be taken.
                return FileRequest{path, s3->createUploadPage(path, message, lifetime)};
            },
            [self, folder, provider, requestWindow](JobResult<FileRequest>& result) {
                if (!result.hasValue()) {
                    // Takes the "Creating the upload link…" text away again before the error is
                    // shown.
                    self->m_host.updateStatusBar();
                    self->m_host.presentError(result.error());
                    return;
                }
                const FileRequest& request = result.get();
                self->copyLines({QString::fromUtf8(request.link.url.toEncoded())});
                // Must come before the change is posted: the reload that follows uses this set to
                // select the new folder.
                self->m_host.setPathsToSelectAfterReload(QSet<QString>{request.folderPath});
                // The change names the parent folder, since that is the listing in which the new
                // folder appears.
                FileSystemChange{provider->id(), {folder}}.post();
                // The window can close while the job runs. The link is on the clipboard by then,
                // so only the notice is dropped.
                if (requestWindow) {
                    const auto alert = uploadLinkAlert(ProviderPath::lastComponent(request.folderPath),
                                                       request.link.expiresAt);
                    if (self->m_services.tell)
                        self->m_services.tell(requestWindow, alert);
                    else
                        Sheets::showAlert(requestWindow, alert);
                }
            });
    };
    QWidget* accessory = form->view;
    if (m_services.askWithAccessory) {
        m_services.askWithAccessory(window, alert, accessory, std::move(answered));
    } else {
        // The callback holds its own reference to the form, so moving it away leaves this method's
        // pointer valid for the two lines below.
        Sheets::showAccessoryAlert(window, alert, accessory, std::move(answered));
        // Focus is set once the sheet is up, with the text selected, so that typing replaces the
        // suggested folder name.
        form->folderNameField->setFocus();
        form->folderNameField->selectAll();
    }
}

// MARK: Services

void PaneServerActions::copyLines(const QStringList& lines) const
{
    QClipboard* clipboard = m_services.clipboard ? m_services.clipboard : QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    // One line per address, with no line break after the last, so a single link pastes as plain
    // text without a trailing newline.
    clipboard->setText(lines.join(u'\n'));
}

void PaneServerActions::chooseLocalPaths(QWidget* window, const LocalPathPanel& panel,
                                         std::function<void(std::optional<QStringList>)> done) const
{
    // Either way done gets a list of paths or nullopt, so upload and downloadSelection need not
    // know which dialog answered.
    if (m_services.choosePaths)
        m_services.choosePaths(window, panel, std::move(done));
    else
        showFileDialog(window, panel, std::move(done));
}

TransferQueue& PaneServerActions::queue() const
{
    return m_services.queue ? *m_services.queue : TransferQueue::shared();
}

SavedServerStore& PaneServerActions::servers() const
{
    return m_services.servers ? *m_services.servers : SavedServerStore::shared();
}

QDateTime PaneServerActions::now() const
{
    // UTC is enough here, because QDateTime compares moments in time: earlyExpiryWarning can set
    // this against expiry times in any zone.
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

} // namespace Pallesk
