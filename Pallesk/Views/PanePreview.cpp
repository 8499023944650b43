/*
 * Connects a pane to the shared preview window and runs the downloads that previews of server
 * files need. previewItem answers at once with a local file or a placeholder and may start a
 * download; when that succeeds, the window reloads so that the item can be asked for again.
 * m_downloads, keyed by path, holds the running jobs and lets late progress be recognised and
 * dropped.
 */
#include "PanePreview.h"

#include "PreviewController.h"
#include "PreviewFileSource.h"
#include "PreviewWindow.h"

namespace Pallesk {

PanePreview::PanePreview(PreviewController* controller, PreviewFileSource& source, QObject* parent)
    : QObject(parent), m_controller(controller), m_source(source)
{}

PanePreview::~PanePreview()
{
    cancelDownloads();
}

void PanePreview::toggle()
{
    if (PreviewWindow* window = PreviewWindow::sharedIfExists(); window && window->isVisible()) {
        window->close();
        return;
    }
    if (!selectedItems || selectedItems().isEmpty())
        return;
    PreviewWindow::shared().present();
}

bool PanePreview::isShowingThisPane() const
{
    PreviewWindow* window = PreviewWindow::sharedIfExists();
    return window && window->isVisible() && m_controller && window->controller() == m_controller;
}

void PanePreview::refresh()
{
    PreviewWindow* window = PreviewWindow::sharedIfExists();
    if (!window || !window->isVisible())
        return;
    // Comes before the check below, which compares against the window's controller.
    window->updateController();
    if (isShowingThisPane())
        window->reloadData();
}

void PanePreview::close()
{
    if (PreviewWindow* window = PreviewWindow::sharedIfExists(); window && window->isVisible())
        window->close();
}

PreviewItem PanePreview::previewItem(const FileItem& item)
{
    const FileSystemProviderPtr current = provider ? provider() : nullptr;
    const bool isLocal = current && current->isLocal();
    std::optional<QString> cached;
    if (!isLocal && current && m_source.cachedCopy)
        cached = m_source.cachedCopy(item, current);
    PreviewItem preview = PreviewItems::choose(item, isLocal, cached);
    if (preview.needsDownload)
        startDownload(item);
    return preview;
}

void PanePreview::startDownload(const FileItem& item)
{
    const FileSystemProviderPtr current = provider ? provider() : nullptr;
    // A path already in the table is skipped, since a reload of the window can ask for the same
    // item again.
    if (!current || !m_source.download || m_downloads.contains(item.path))
        return;
    if (m_source.isDownloading && m_source.isDownloading(item, current))
        return;
    // A copy, so the worker calls its own function object and does not reach into m_source.
    auto download = m_source.download;
    const QString path = item.path;
    QPointer<PanePreview> self(this);
    PreviewFileSource::Progress progress = [self, item](qint64 received) {
        // Progress comes in on the download's thread, so self is dereferenced only in the
        // delivered call. The table lookup there drops a report that arrives after the download
        // has ended.
        Jobs::deliver(self, [self, item, received] {
            if (self && self->m_downloads.contains(item.path) && self->showDownloadProgress)
                self->showDownloadProgress(item, received);
        });
    };
    m_downloads.insert(
        path, Jobs::run(
                  this, [download, item, current, progress] { return download(item, current, progress); },
                  [this, path](JobResult<QString>& result) {
                      // Removed before the callbacks, so that isDownloading() and a repeated
                      // request see this download as over. A failure causes no reload, which could
                      // ask for the item and start the download again.
                      m_downloads.remove(path);
                      if (updateStatusBar)
                          updateStatusBar();
                      // The cached copy is found when the window asks again.
                      if (result.hasValue() && isShowingThisPane())
                          PreviewWindow::shared().reloadData();
                      Q_EMIT downloadEnded(path);
                  }));
    if (showDownloadProgress)
        showDownloadProgress(item, 0);
}

void PanePreview::cancelDownloads()
{
    for (const JobHandle& download : std::as_const(m_downloads))
        download.cancel();
}

} // namespace Pallesk
