/*
 * Keeps two submenus, recent folders and saved servers, and rebuilds each one when it is about to
 * open. The data comes through replaceable functions that shared() connects to the stores. Recent
 * folders are filled at once from the last known state in m_isFolder, while a job tests the paths
 * on disk; its result replaces that state and refills the menu if anything changed.
 * m_checkGeneration numbers the checks, so that a late result can't overwrite newer state.
 */
#include "GoMenuController.h"

#include "CommandRouter.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "MenuCommand.h"
#include "PaneCommands.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "RecentFolderStore.h"
#include "SavedServerStore.h"
#include "ServerIcon.h"
#include "StandardLocation.h"
#include "WindowCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QMenu>

#include <sys/stat.h>

namespace Pallesk {

namespace C = PaneCommands;
namespace W = WindowCommands;

namespace {

// stat() follows links, so a link to a folder counts as one. The call can block on a slow or
// unreachable mount, which is why checkRecentFolders() makes it inside a job.
bool isExistingFolder(const QString& path)
{
    struct stat info {};
    return ::stat(LocalPath::toBytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QIcon folderIcon()
{
    // Looked up once, then shared by every recent-folder item.
    static const QIcon icon = QFileIconProvider().icon(QFileIconProvider::Folder);
    return icon;
}

QAction* disabledItem(QMenu* menu, const QString& title)
{
    auto* item = menu->addAction(title);
    item->setEnabled(false);
    return item;
}

} // namespace

GoMenuController& GoMenuController::shared()
{
    static auto* controller = [] {
        auto* shared = new GoMenuController(qApp);
        // Set here and not in the constructor, which leaves the menus independent of the stores; a
        // refill treats an unset function as an empty list.
        shared->recentFolderPaths = [] {
            QStringList paths;
            for (const auto& visit : RecentFolderStore::shared().visits())
                paths.append(visit.path);
            return paths;
        };
        shared->clearRecentFolderVisits = [] {
            auto& store = RecentFolderStore::shared();
            store.setVisits({});
            store.save();
        };
        shared->savedServers = [] {
            QList<Server> servers;
            for (const auto& server : SavedServerStore::shared().servers())
                servers.append(
                    {server.id, server.displayName(), QIcon(ServerIcon::imageForServer(server, 15))});
            return servers;
        };
        return shared;
    }();
    return *controller;
}

GoMenuController::GoMenuController(QObject* parent)
    : QObject(parent), m_recentFoldersMenu(std::make_unique<QMenu>(QStringLiteral("Recent Folders"))),
      m_serversMenu(std::make_unique<QMenu>(QStringLiteral("Servers")))
{
    m_recentFoldersMenu->setToolTipsVisible(true);
    connect(m_recentFoldersMenu.get(), &QMenu::aboutToShow, this, &GoMenuController::refillRecentFolders);
    connect(m_serversMenu.get(), &QMenu::aboutToShow, this, &GoMenuController::refillServers);
    // Validated after each refill, so the new items are validated too.
    CommandRouter::shared().attachMenu(m_recentFoldersMenu.get());
    CommandRouter::shared().attachMenu(m_serversMenu.get());
}

QString GoMenuController::displayName(const QString& path)
{
    return StandardLocation::displayName(path);
}

QString GoMenuController::abbreviatedPath(const QString& path)
{
    return LocalPath::displayText(LocalPath::homeAbbreviated(path));
}

void GoMenuController::refillRecentFolders()
{
    const auto paths = recentFolderPaths ? recentFolderPaths() : QStringList();
    // Filling comes first so that the menu opens without waiting for the disk.
    fillRecentFolders(paths);
    checkRecentFolders(paths);
}

void GoMenuController::fillRecentFolders(const QStringList& paths)
{
    auto* menu = m_recentFoldersMenu.get();
    menu->clear();
    int shown = 0;
    for (const auto& path : paths) {
        if (shown == recentFolderLimit)
            break;
        // A path not yet checked is taken to be a folder. With a limit of 2 and paths A (missing),
        // B and C, the first opening shows A and B; once the check has run, A is skipped and B and
        // C are shown.
        if (!m_isFolder.value(path, true))
            continue;
        auto* item = MenuCommand::add(menu, displayName(path), C::goToLocation, path);
        item->setToolTip(abbreviatedPath(path));
        item->setIcon(folderIcon());
        ++shown;
    }
    if (shown == 0) {
        disabledItem(menu, QStringLiteral("No Recent Folders"));
        return;
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Clear Menu"), this, &GoMenuController::clearRecentFolders);
}

void GoMenuController::checkRecentFolders(const QStringList& paths)
{
    // If the menu opens twice in quick succession, the first check holds 1 and the second 2, and
    // the result of the first is dropped when it arrives.
    const auto generation = ++m_checkGeneration;
    Jobs::run(
        this,
        [paths] {
            QHash<QString, bool> found;
            int folders = 0;
            for (const auto& path : paths) {
                // Stops once enough folders are found to fill the menu. The paths after that get
                // no entry, and the fill doesn't reach them either, because it stops at the same
                // limit.
                if (folders == recentFolderLimit)
                    break;
                const bool folder = isExistingFolder(path);
                found.insert(path, folder);
                folders += folder ? 1 : 0;
            }
            return found;
        },
        [this, paths, generation](JobResult<QHash<QString, bool>>& result) {
            if (generation != m_checkGeneration || !result.hasValue())
                return;
            const auto before = m_isFolder;
            m_isFolder = result.get();
            // The menu may be open by now, so its items are rebuilt only when the result differs
            // from what they were built from.
            if (m_isFolder != before)
                fillRecentFolders(paths);
            Q_EMIT recentFoldersChecked();
        });
}

void GoMenuController::clearRecentFolders()
{
    if (clearRecentFolderVisits)
        clearRecentFolderVisits();
    m_isFolder.clear();
    // Makes a check that is still running out of date, so its result can't bring the cleared
    // folders back.
    ++m_checkGeneration;
    fillRecentFolders({});
}

void GoMenuController::refillServers()
{
    auto* menu = m_serversMenu.get();
    menu->clear();
    // clear() removes the submenus' entries but not the submenus, which are children of this menu
    // and would pile up with each opening. Only direct children are deleted here, since each of
    // them deletes its own.
    qDeleteAll(menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    const auto servers = savedServers ? savedServers() : QList<Server>();
    if (servers.isEmpty()) {
        disabledItem(menu, QStringLiteral("No Saved Servers"));
        return;
    }
    for (const auto& server : servers) {
        // The item carries the server's id, so two servers with the same display name stay
        // distinct.
        auto* item = MenuCommand::add(menu, server.displayName, W::connectToSavedServer,
                                      QVariant::fromValue(server.id));
        item->setIcon(server.icon);
    }
    // Each saved server's Edit and Duplicate, in submenus after the servers.
    menu->addSeparator();
    const std::pair<QString, QString> editing[]{
        {QStringLiteral("Edit Server"), W::editSavedServer},
        {QStringLiteral("Duplicate Server"), W::duplicateSavedServer}};
    for (const auto& [title, command] : editing) {
        auto* submenu = menu->addMenu(title);
        // The submenus are new at each refill, so each one has to be attached again.
        CommandRouter::shared().attachMenu(submenu);
        for (const auto& server : servers) {
            auto* item = MenuCommand::add(submenu, server.displayName + QStringLiteral("…"), command,
                                          QVariant::fromValue(server.id));
            item->setIcon(server.icon);
        }
    }
}

} // namespace Pallesk
