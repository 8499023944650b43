#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "Jobs.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace Pallesk {

class PaneController;
class ServerFileCache;
class ServerFileEditor;

// What server files of a pane go through; null members mean the shared ones.
struct PaneServerFileServices {
    ServerFileCache* cache = nullptr;
    ServerFileEditor* editor = nullptr;
    // Opens local files in their default applications; blocking, on a worker. The desktop's by default.
    std::function<void(const QStringList& paths)> open;
};

// Opening files of a server pane: one after the other, each from a usable cached copy or downloaded into
// the cache while the status line shows "Downloading “name”… received of total · Esc to cancel", then
// registered with the editor (which uploads its saves) and opened in its default application. One opening
// runs per pane; a new one, Escape and tear-down cancel it silently. A failed download shows its error and
// ends the list. Main thread only.
class PaneServerFiles : public QObject {
    Q_OBJECT
public:
    using Services = PaneServerFileServices;

    PaneServerFiles(PaneController& controller, std::function<QWidget*()> window, Services services = {});
    ~PaneServerFiles() override;

    void openServerFiles(const QList<FileItem>& items);
    // Cancels the running opening and restores the status line; answers whether one ran.
    bool cancel();
    [[nodiscard]] bool isRunning() const { return m_task.has_value(); }

    [[nodiscard]] static QString progressText(const FileItem& item, qint64 receivedBytes);

Q_SIGNALS:
    // An item's copy was handed to its application.
    void opened(const QString& localPath);

private:
    void openNext(quint64 generation, QList<FileItem> items, FileSystemProviderPtr provider);
    void openCopy(quint64 generation, const QList<FileItem>& rest, const FileSystemProviderPtr& provider,
                  const FileItem& item, const QString& localPath);
    void finish(quint64 generation, const std::exception_ptr& error);
    [[nodiscard]] ServerFileCache& cache() const;
    [[nodiscard]] ServerFileEditor& editor() const;

    PaneController& m_controller;
    std::function<QWidget*()> m_window;
    Services m_services;
    quint64 m_generation = 0;
    std::optional<JobHandle> m_task;
};

} // namespace Pallesk
