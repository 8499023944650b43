#include "PaneTemplateCommands.h"

#include "AvailableName.h"
#include "CancellationToken.h"
#include "Error.h"
#include "FileNaming.h"
#include "FileSystemChange.h"
#include "FileUndo.h"
#include "Jobs.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "ProviderPath.h"
#include "TemplateMenuController.h"
#include "TemplateStore.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QUndoStack>
#include <QUrl>

#include <cstdlib>

namespace Pallesk {

namespace C = PaneCommands;

namespace {

// The path with every link resolved, as bytes; the path itself when it cannot be resolved.
QByteArray resolvedPath(const QString& path)
{
    const QByteArray bytes = LocalPath::toBytes(path);
    char* resolved = ::realpath(bytes.constData(), nullptr);
    if (!resolved)
        return bytes;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

PaneTemplateCommands::PaneTemplateCommands(PaneCommandHost& host, QObject* parent)
    : QObject(parent), m_host(host)
{}

const QStringList& PaneTemplateCommands::commandIDs()
{
    static const QStringList ids{C::newFromTemplate, C::saveAsTemplate, C::showTemplatesFolder};
    return ids;
}

bool PaneTemplateCommands::handles(const QString& id) const
{
    return commandIDs().contains(id);
}

bool PaneTemplateCommands::isEnabled(const QString& id) const
{
    if (id == C::newFromTemplate)
        return canCreateFromTemplate();
    if (id == C::saveAsTemplate)
        return m_host.provider()->isLocal() && m_host.hasSelection();
    return true;
}

void PaneTemplateCommands::perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (command.id == C::newFromTemplate) {
        if (const auto path = templatePath(command.representedObject))
            newFromTemplate(*path);
    } else if (command.id == C::saveAsTemplate) {
        saveAsTemplate();
    } else if (command.id == C::showTemplatesFolder) {
        showTemplatesFolder();
    }
}

QList<ContextMenuEntry> PaneTemplateCommands::contextMenuEntries() const
{
    return {ContextMenuEntry::submenu(QStringLiteral("New from Template"), [] {
                auto* menu = new QMenu;
                TemplateMenuController::fillMenu(menu);
                return menu;
            }).inGroup(ContextMenuGroups::folderNew, 10)};
}

bool PaneTemplateCommands::canCreateFromTemplate() const
{
    const auto provider = m_host.provider();
    return !m_host.isReadOnly() && !provider->listsManagedObjects() &&
           !provider->forbidsFiles(m_host.currentPath()) && !m_host.isTaggedItemsRoot() &&
           !m_host.hasFileSearch();
}

std::optional<QString> PaneTemplateCommands::templatePath(const QVariant& representedObject)
{
    if (representedObject.typeId() == QMetaType::QString) {
        const QString path = representedObject.toString();
        if (path.startsWith(QLatin1Char('/')))
            return ProviderPath::normalize(path);
    } else if (representedObject.typeId() == QMetaType::QUrl) {
        const QUrl url = representedObject.toUrl();
        if (url.isLocalFile())
            return ProviderPath::normalize(url.toLocalFile());
    }
    return std::nullopt;
}

void PaneTemplateCommands::newFromTemplate(const QString& templatePath)
{
    if (!canCreateFromTemplate())
        return;
    auto provider = m_host.provider();
    const QString folder = m_host.currentPath();
    QPointer<QUndoStack> undoStack = FileUndo::undoStack(m_host.window());
    QPointer<PaneTemplateCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(),
        [templatePath, folder, provider] { return copyTemplateIntoFolder(templatePath, folder, *provider); },
        [self, provider, folder, templatePath, undoStack](JobResult<QString>& result) {
            if (!result.hasValue()) {
                if (self)
                    self->m_host.presentError(result.error());
                return;
            }
            const QString path = result.get();
            if (provider->isLocal() && undoStack) {
                FileUndo::registerCreationUndo(
                    {path}, provider, undoActionName, undoStack,
                    [templatePath, path, provider] { copyTemplate(templatePath, path, *provider); });
            }
            if (self) {
                self->m_host.setPathsToSelectAfterReload(QSet<QString>{path});
                self->m_host.setPathToRenameAfterReload(path);
            }
            FileSystemChange{provider->id(), {folder}}.post();
        });
}

QString PaneTemplateCommands::copyTemplateIntoFolder(const QString& templatePath, const QString& folderPath,
                                                     FileSystemProvider& provider)
{
    const QString name = ProviderPath::lastComponent(templatePath);
    if (provider.isLocal()) {
        // The copy creates its top item exclusively, so a name taken meanwhile moves on to the next number.
        return FileNaming::createWithAvailableName(
            name, folderPath, true, [&](const QString& path) { copyTemplate(templatePath, path, provider); });
    }
    const QString path = FileNaming::availableName(name, folderPath, true, provider);
    copyTemplate(templatePath, path, provider);
    return path;
}

void PaneTemplateCommands::copyTemplate(const QString& templatePath, const QString& destinationPath,
                                        FileSystemProvider& provider)
{
    if (provider.isLocal()) {
        LocalFileSystemProvider().copyItem(templatePath, destinationPath);
        return;
    }
    QSet<QByteArray> foldersBeingCopied;
    copyTemplateToServer(templatePath, destinationPath, provider, foldersBeingCopied);
}

void PaneTemplateCommands::copyTemplateToServer(const QString& templatePath, const QString& destinationPath,
                                                FileSystemProvider& provider,
                                                QSet<QByteArray>& foldersBeingCopied)
{
    checkCancelled();
    LocalFileSystemProvider templates;
    bool isFolder = false;
    try {
        isFolder = templates.item(templatePath).isDirectory;
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // Unreadable: copied as a file, whose reading then reports the failure.
    }
    if (isFolder) {
        // A linked folder that leads back into a folder being copied would be copied without end: it is
        // left out.
        const QByteArray realPath = resolvedPath(templatePath);
        if (foldersBeingCopied.contains(realPath))
            return;
        foldersBeingCopied.insert(realPath);
        provider.createFolder(destinationPath);
        for (const auto& entry : templates.contentsOfFolder(templatePath))
            copyTemplateToServer(entry.path, ProviderPath::join(destinationPath, entry.name), provider,
                                 foldersBeingCopied);
        foldersBeingCopied.remove(realPath);
        return;
    }
    QByteArray contents;
    auto stream = templates.readContents(templatePath);
    while (auto chunk = stream->next())
        contents.append(*chunk);
    auto writer = provider.makeWriter(destinationPath);
    try {
        writer->write(contents);
        writer->finish();
    } catch (...) {
        writer->cancel();
        throw;
    }
}

void PaneTemplateCommands::saveAsTemplate()
{
    const QStringList paths = m_host.selectedItemPaths();
    if (!m_host.provider()->isLocal() || paths.isEmpty())
        return;
    QPointer<PaneTemplateCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(), [paths] { TemplateStore::saveAsTemplates(paths); },
        [self, paths](JobResult<void>& result) {
            if (!self)
                return;
            if (!result.hasValue())
                self->m_host.presentError(result.error());
            else
                self->m_host.showStatusText(TemplateStore::savedStatusText(paths));
        });
}

void PaneTemplateCommands::showTemplatesFolder()
{
    QPointer<PaneTemplateCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(), [] { TemplateStore::prepareFolder(); },
        [self](JobResult<void>&) {
            if (self)
                self->m_host.openLocalFolder(TemplateStore::folderPath());
        });
}

} // namespace Pallesk
