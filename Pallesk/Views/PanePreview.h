#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "Jobs.h"
#include "PreviewItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

namespace Pallesk {

class PreviewController;
struct PreviewFileSource;

// A pane's side of the preview window: opening and closing it for the pane's selection, keeping it on the
// pane that has the focus, the preview of each selected item (local files in place, server files from the
// cache, downloaded first up to the size limit), and the preview downloads, which the pane keeps so that
// Escape stops them. Main thread only.
class PanePreview : public QObject {
    Q_OBJECT
public:
    // controller is what the window asks for this pane's items.
    PanePreview(PreviewController* controller, PreviewFileSource& source, QObject* parent = nullptr);
    ~PanePreview() override;

    // What it reads of the pane and asks it to do.
    std::function<FileSystemProviderPtr()> provider;
    std::function<QList<FileItem>()> selectedItems;
    std::function<void()> updateStatusBar;
    // Shows how much of an item's preview download has arrived (from 0 on; never after it ended).
    std::function<void(const FileItem& item, qint64 receivedBytes)> showDownloadProgress;

    // Space and the Quick Look command: closes the visible window, else opens it for a non-empty selection.
    void toggle();
    // When the window is visible: hands it to the pane that now has the focus and, when that is this pane,
    // shows the current selection again.
    void refresh();
    void close();
    [[nodiscard]] bool isShowingThisPane() const;

    // The preview of one selected item; starts the download of an uncached server file up to the limit.
    [[nodiscard]] PreviewItem previewItem(const FileItem& item);

    // Whether a preview download runs, and stopping them all (Escape).
    [[nodiscard]] bool isDownloading() const { return !m_downloads.isEmpty(); }
    void cancelDownloads();

Q_SIGNALS:
    void downloadEnded(const QString& path);

private:
    void startDownload(const FileItem& item);

    PreviewController* m_controller;
    PreviewFileSource& m_source;
    QHash<QString, JobHandle> m_downloads;
};

} // namespace Pallesk
