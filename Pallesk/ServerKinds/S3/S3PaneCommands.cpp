/*
 * Provides the S3 commands of a pane: creating a bucket in place of a folder, and restoring
 * deleted files. Commands are matched by id in handles(), isEnabled(), updateItem() and perform(),
 * with the pane's state read afresh from the host each time. Both actions open a sheet, work
 * through the provider on a worker, and finish by naming the paths to select and posting a
 * FileSystemChange for the folder.
 */
#include "S3PaneCommands.h"

#include "FileSystemChange.h"
#include "Jobs.h"
#include "NewBucketDialog.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "ProviderPath.h"
#include "RestoreDeletedFilesModel.h"
#include "RestoreDeletedFilesView.h"
#include "S3Commands.h"
#include "S3FileSystemProvider.h"
#include "Sheets.h"

#include <QCoreApplication>
#include <QPointer>

namespace Pallesk {

S3PaneCommands::S3PaneCommands(PaneCommandHost& host) : m_host(host) {}

void S3PaneCommands::registerCommands()
{
    PaneCommandSets::Registration registration{
        QStringLiteral("s3.buckets-and-restore"), QStringLiteral("s3"),
        [](PaneCommandHost& host) { return std::make_unique<S3PaneCommands>(host); }};
    registration.mainMenuItems.append({.menu = MainMenus::fileServer,
                                       .order = 10,
                                       .title = QStringLiteral("Restore Deleted Files…"),
                                       .commandID = S3Commands::restoreDeletedFiles});
    PaneCommandSets::add(std::move(registration));
}

// Null when the pane's provider is of another kind, so callers also use it as the test for an S3
// pane.
std::shared_ptr<S3FileSystemProvider> S3PaneCommands::s3Provider() const
{
    return std::dynamic_pointer_cast<S3FileSystemProvider>(m_host.provider());
}

// An S3 location that takes no files is treated as the list of buckets.
bool S3PaneCommands::showsBucketList() const
{
    return s3Provider() && !m_host.filesAllowed();
}

bool S3PaneCommands::handles(const QString& id) const
{
    // New Folder is claimed only in the bucket list. The methods below go by the id alone and do
    // not check the location again, so they count on this answer.
    return id == S3Commands::restoreDeletedFiles || (id == PaneCommands::newFolder && showsBucketList());
}

bool S3PaneCommands::isEnabled(const QString& id) const
{
    if (id == S3Commands::restoreDeletedFiles)
        return canRestoreDeletedFiles();
    if (id == PaneCommands::newFolder)
        return !m_host.isReadOnly() && !m_host.isManaged() && !m_host.isShowingSearchResults();
    return true;
}

void S3PaneCommands::updateItem(CommandItem& item) const
{
    // Only menu items are renamed; other kinds of item keep their title.
    if (item.kind == CommandItem::Kind::menuItem && item.id == PaneCommands::newFolder)
        item.title = QStringLiteral("New Bucket…");
}

void S3PaneCommands::perform(const Command& command)
{
    if (command.id == S3Commands::restoreDeletedFiles)
        restoreDeletedFiles();
    else if (command.id == PaneCommands::newFolder)
        createBucket();
}

QList<ContextMenuEntry> S3PaneCommands::contextMenuEntries() const
{
    // Where restoring is not possible the entry is left out of the menu, not shown disabled.
    if (!canRestoreDeletedFiles())
        return {};
    return {
        ContextMenuEntry::command(QStringLiteral("Restore Deleted Files…"), S3Commands::restoreDeletedFiles)
            .inGroup(ContextMenuGroups::folderServer, 30)};
}

bool S3PaneCommands::canRestoreDeletedFiles() const
{
    const auto provider = s3Provider();
    // The provider is tested first because the later conditions call it.
    return provider && !m_host.isReadOnly() && !provider->listsManagedObjects() &&
           !provider->forbidsFiles(m_host.currentPath()) && !m_host.hasFileSearch();
}

// True means that the sheet was shown, not that a bucket was made; false means that the pane has
// no window.
bool S3PaneCommands::createBucket()
{
    auto* window = m_host.window();
    if (!window)
        return false;
    // Provider and folder are fixed before the sheet opens, so the bucket goes where the user
    // asked for it even if the pane has moved on by the time of the answer.
    const FileSystemProviderPtr provider = m_host.provider();
    std::optional<QString> region;
    if (const auto s3 = s3Provider())
        region = s3->newBucketRegion();
    const QString folder = m_host.currentPath();
    auto* dialog = new NewBucketDialog(region, this);
    QPointer<S3PaneCommands> self(this);
    dialog->run(window, [self, dialog, provider, folder](std::optional<QString> name) {
        dialog->deleteLater();
        if (!name || !self)
            return;
        // Taken exactly as typed: Create is only enabled while the name passes the rules.
        const QString path = ProviderPath::join(folder, *name);
        Jobs::run(
            self.data(), [provider, path] { provider->createFolder(path); },
            [self, provider, folder, path](JobResult<void>& outcome) {
                if (!outcome.hasValue()) {
                    self->m_host.presentError(outcome.error());
                    return;
                }
                // Set before the change is posted, because the post may bring about the reload
                // that uses it.
                self->m_host.setPathsToSelectAfterReload(QSet<QString>{path});
                FileSystemChange{provider->id(), {folder}}.post();
            });
    });
    return true;
}

QString S3PaneCommands::shownFolderName() const
{
    const auto provider = m_host.provider();
    const QString folder = m_host.currentPath();
    // The root is shown under the provider's display name, any other folder under the last part of
    // its path.
    return folder == provider->rootPath() ? provider->displayName() : ProviderPath::lastComponent(folder);
}

void S3PaneCommands::restoreDeletedFiles()
{
    auto* window = m_host.window();
    const auto provider = s3Provider();
    // Checked again here because the pane may have changed since the command was offered.
    if (!canRestoreDeletedFiles() || !provider || !window)
        return;
    const QString folder = m_host.currentPath();
    // The callbacks reach the sheet made below, and do nothing once it or the pane is gone.
    auto sheet = std::make_shared<QPointer<RestoreDeletedFilesView>>();
    QPointer<S3PaneCommands> self(this);
    // The model is made before the view that needs it, yet its callback has to close that view;
    // the shared pointer is empty at this point and filled once the view exists.
    auto* model = new RestoreDeletedFilesModel(
        shownFolderName(), provider, folder, [self, sheet, provider, folder](const QStringList& paths) {
            if (!self || !*sheet)
                return;
            self->m_host.setPathsToSelectAfterReload(QSet<QString>(paths.begin(), paths.end()));
            FileSystemChange{provider->id(), {folder}}.post();
            (*sheet)->done(QDialog::Accepted);
        });
    auto* view = new RestoreDeletedFilesView(model, [sheet] {
        if (*sheet)
            (*sheet)->done(QDialog::Rejected);
    });
    // The view now owns the model, so both go together when the sheet is deleted.
    model->setParent(view);
    *sheet = view;
    Sheets::beginSheet(window, view);
    // Started last: the view is already listening and shows its spinner, so no outcome of the
    // listing can be missed.
    model->load();
}

} // namespace Pallesk
