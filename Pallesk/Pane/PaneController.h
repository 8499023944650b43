#pragma once

#include "FileItem.h"
#include "FileSortOrder.h"
#include "FileSystemProvider.h"
#include "NavigationHistory.h"
#include "NavigationIntent.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

namespace Pallesk {

// The headless logic of one pane (no widgets).
class PaneController : public QObject {
    Q_OBJECT
public:
    PaneController(FileSystemProviderPtr provider, const QString& path, QObject* parent = nullptr);
    ~PaneController() override;

    [[nodiscard]] const FileSystemProviderPtr& provider() const { return m_provider; }
    [[nodiscard]] const NavigationHistory& history() const { return m_history; }
    [[nodiscard]] const QList<FileItem>& items() const { return m_items; }
    [[nodiscard]] bool showsHiddenFiles() const { return m_showsHiddenFiles; }
    void setShowsHiddenFiles(bool shows) { m_showsHiddenFiles = shows; }
    [[nodiscard]] const QString& filterQuery() const { return m_filterQuery; }
    void setFilterQuery(const QString& query) { m_filterQuery = query; }
    [[nodiscard]] const QHash<QString, qint64>& measuredFolderSizes() const { return m_measuredFolderSizes; }
    void setMeasuredFolderSizes(const QHash<QString, qint64>& sizes) { m_measuredFolderSizes = sizes; }
    [[nodiscard]] const std::optional<QSet<QString>>& pathsToSelectAfterReload() const { return m_pathsToSelectAfterReload; }
    void setPathsToSelectAfterReload(std::optional<QSet<QString>> paths) { m_pathsToSelectAfterReload = std::move(paths); }
    [[nodiscard]] const std::optional<QString>& connectingServerName() const { return m_connectingServerName; }
    [[nodiscard]] const FileSortOrder& sortOrder() const { return m_sortOrder; }
    [[nodiscard]] bool isActive() const { return m_isActive; }
    void setActive(bool active) { m_isActive = active; }

private:
    FileSystemProviderPtr m_provider;
    NavigationHistory m_history;
    QList<FileItem> m_items;
    bool m_showsHiddenFiles = false;
    bool m_isActive = false;
    QString m_filterQuery;
    QHash<QString, qint64> m_measuredFolderSizes;
    std::optional<QSet<QString>> m_pathsToSelectAfterReload;
    std::optional<QString> m_connectingServerName;
    FileSortOrder m_sortOrder;
};

} // namespace Pallesk
