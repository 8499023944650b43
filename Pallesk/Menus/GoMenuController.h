#pragma once

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

namespace Pallesk {

// The Go menu's two submenus that change while the program runs: the recently visited folders of this
// computer and the saved servers. Both are refilled each time they are about to open. Choosing a folder sends
// goToLocation with its path, a server connectToSavedServer with its identifier. Main thread only.
class GoMenuController : public QObject {
    Q_OBJECT
public:
    // A saved server as the menu shows it.
    struct Server {
        QUuid id;
        QString displayName;
        QIcon icon;
    };

    static constexpr int recentFolderLimit = 10;

    static GoMenuController& shared();
    explicit GoMenuController(QObject* parent = nullptr);

    [[nodiscard]] QMenu* recentFoldersMenu() const { return m_recentFoldersMenu.get(); }
    [[nodiscard]] QMenu* serversMenu() const { return m_serversMenu.get(); }

    // The stores the menus read: the visited folders, most recent first; emptying them; the saved servers in
    // stored order. Unset sources give empty lists.
    std::function<QStringList()> recentFolderPaths;
    std::function<void()> clearRecentFolderVisits;
    std::function<QList<Server>()> savedServers;

    void refillRecentFolders();
    void refillServers();
    // The Clear Menu command.
    void clearRecentFolders();

    // The menu item title of a folder: its name, or the computer's name for the root.
    [[nodiscard]] static QString displayName(const QString& path);
    // The path with the home folder written as "~".
    [[nodiscard]] static QString abbreviatedPath(const QString& path);

Q_SIGNALS:
    // The folders' existence was checked again and the menu shows the result.
    void recentFoldersChecked();

private:
    void fillRecentFolders(const QStringList& paths);
    void checkRecentFolders(const QStringList& paths);

    // Shared by the menu bars of every window, so owned here rather than by one of them.
    std::unique_ptr<QMenu> m_recentFoldersMenu;
    std::unique_ptr<QMenu> m_serversMenu;
    // What the last check found: whether each path is an existing folder. The menu fills from it at once
    // (unknown paths count as folders) and is corrected when a new check, run off the main thread, ends.
    QHash<QString, bool> m_isFolder;
    quint64 m_checkGeneration = 0;
};

} // namespace Pallesk
