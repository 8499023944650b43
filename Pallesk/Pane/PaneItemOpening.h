#pragma once

#include "FileItem.h"

#include <QList>
#include <QString>

namespace Pallesk {

class PaneController;

// What opening the pane's selection does: one selected item that a command set opens in a way of its own
// goes to the first of the pane's open-item handlers that takes it; one folder is entered (a link of a local
// folder resolved); one alias file of this computer that leads to a folder enters that folder (read off
// the main thread); files open in their default applications, or through the pane's server-file opening
// for other providers. Main thread only.
class PaneItemOpening {
public:
    explicit PaneItemOpening(PaneController& pane);

    // fromClickBelowRows: the double click that asked for it hit no row (nothing opens).
    void openSelectedItems(bool fromClickBelowRows);
    // The folder a selected folder item leads to (links of local folders resolved).
    [[nodiscard]] QString folderPathOfItem(const FileItem& item) const;

private:
    void enterFolder(const QString& path);
    void openSelectedFiles(const QList<FileItem>& selected);
    void openFiles(const QList<FileItem>& files);

    PaneController& m_pane;
    // Each open supersedes the one before: an alias read that lands later is dropped.
    quint64 m_generation = 0;
};

} // namespace Pallesk
