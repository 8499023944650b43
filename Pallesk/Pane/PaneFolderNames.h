#pragma once

#include "PaneDisplayState.h"

#include <QList>
#include <QString>

namespace Pallesk {

class PaneController;

// How the pane names its folders: the path control's items (the folders from the provider's root down,
// each with its name), a folder's name (the provider's at its root, an online account's service for its
// folder in the desktop's GVfs folder, else the folder's own, shown visibly), the volume or server that the
// window's title names after the folder (the volume looked up off the main thread, as a stalled mount must
// not freeze the window) and the location title. Main thread only.
class PaneFolderNames {
public:
    explicit PaneFolderNames(PaneController& pane);

    [[nodiscard]] const QList<PathComponent>& pathControlItems() const { return m_pathControlItems; }
    void updatePathControl(const QString& folderPath);
    // A click on the path control's item at index.
    void pathControlClicked(int index);
    [[nodiscard]] QString folderName(const QString& path) const;
    // The volume (this computer) or server (elsewhere) the shown folder lies on; empty at a server's root.
    [[nodiscard]] QString currentFolderTitle() const;
    [[nodiscard]] QString locationTitle() const;
    // Looks up the volume of the shown folder again; tabAppearanceChanged follows a new name.
    void refreshFolderTitle();

    // The name of the local volume holding path, for the window's title. Blocking: resolves the path.
    [[nodiscard]] static QString volumeTitle(const QString& path);
    // The nearest ancestor of path whose path is plain text (mount points are), for the volume queries.
    [[nodiscard]] static QString volumeQueryPath(const QString& path);

private:
    PaneController& m_pane;
    QList<PathComponent> m_pathControlItems;
    quint64 m_folderTitleGeneration = 0;
    QString m_volumeTitle;
};

} // namespace Pallesk
