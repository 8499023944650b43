#pragma once

#include "FileTag.h"
#include "SavedServer.h"
#include "SidebarFavorite.h"

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class QTreeWidget;

namespace Pallesk {

// The window's sidebar: favourites, saved servers, locations, Docker and tags, each choosing a place for
// the active pane. No section has rows: the outline is empty and none of the callbacks is ever called.
class SidebarViewController : public QWidget {
    Q_OBJECT
public:
    explicit SidebarViewController(QWidget* parent = nullptr);

    std::function<void(const QString& folderPath)> onSelectLocation;
    std::function<void(const SavedServer& server)> onSelectServer;
    std::function<void(const SavedServer& server, const QString& path)> onSelectServerFolder;
    std::function<void(const FileTag& tag)> onSelectTag;
    std::function<void(const QString& path)> onSelectDocker;
    std::function<void(const SavedServer& server)> onDisconnectServer;

    // The provider identities the sidebar marks as connected.
    QSet<QString> connectedServerProviderIDs;

    // Rebuilds the sections, dropping the empty ones.
    void reloadSections();

    [[nodiscard]] QTreeWidget* outlineView() const { return m_outline; }
    // Whether any section has rows; an empty sidebar takes no room in the window.
    [[nodiscard]] bool hasRows() const;

private:
    QTreeWidget* m_outline;
};

} // namespace Pallesk

