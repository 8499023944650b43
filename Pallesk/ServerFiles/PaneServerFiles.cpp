/*
 * Opens server files one after another: each is taken from the cache or downloaded, handed to the
 * editor and then to the desktop. openNext() and openCopy() call each other with a list that
 * shrinks by one until finish() ends the run. m_task is set while a run is under way, and
 * m_generation numbers the runs: a new run or cancel() raises it, and progress and download
 * callbacks of an older run then return without effect.
 */
#include "PaneServerFiles.h"

#include "ByteCountFormatter.h"
#include "DesktopApplications.h"
#include "Error.h"
#include "PaneController.h"
#include "ServerFileCache.h"
#include "ServerFileEditor.h"

namespace Pallesk {

PaneServerFiles::PaneServerFiles(PaneController& controller, std::function<QWidget*()> window,
                                 Services services)
    : QObject(&controller), m_controller(controller), m_window(std::move(window)),
      m_services(std::move(services))
{
    if (!m_services.open)
        m_services.open = [](const QStringList& paths) { DesktopApplications().openFiles(paths); };
}

PaneServerFiles::~PaneServerFiles()
{
    if (m_task)
        m_task->cancel();
}

ServerFileCache& PaneServerFiles::cache() const
{
    return m_services.cache ? *m_services.cache : ServerFileCache::shared();
}

ServerFileEditor& PaneServerFiles::editor() const
{
    return m_services.editor ? *m_services.editor : ServerFileEditor::shared();
}

QString PaneServerFiles::progressText(const FileItem& item, qint64 receivedBytes)
{
    QString amount = ByteCountFormatter::string(receivedBytes);
    if (item.sizeInBytes)
        amount += QStringLiteral(" of ") + ByteCountFormatter::string(*item.sizeInBytes);
    // The two-argument arg() fills both places in one pass, so a "%2" in a file name is left as it
    // is.
    return QStringLiteral("Downloading \u201C%1\u201D\u2026 %2 \u00B7 Esc to cancel").arg(item.name, amount);
}

void PaneServerFiles::openServerFiles(const QList<FileItem>& items)
{
    if (items.isEmpty())
        return;
    if (m_task)
        m_task->cancel();
    // An empty handle marks the run as under way until a download puts its own in its place.
    m_task = JobHandle();
    openNext(++m_generation, items, m_controller.provider());
}

bool PaneServerFiles::cancel()
{
    if (!m_task)
        return false;
    m_task->cancel();
    m_task.reset();
    // The cancelled download may still deliver progress or a result; the new number makes both be
    // ignored.
    ++m_generation;
    m_controller.updateStatusBar();
    return true;
}

void PaneServerFiles::openNext(quint64 generation, QList<FileItem> items, FileSystemProviderPtr provider)
{
    if (generation != m_generation)
        return;
    if (items.isEmpty()) {
        finish(generation, nullptr);
        return;
    }
    const FileItem item = items.takeFirst();
    if (auto cached = cache().cachedPath(item, *provider)) {
        openCopy(generation, items, provider, item, *cached);
        return;
    }
    // The worker gets the cache pointer instead of this, because the pane can be destroyed while a
    // download runs.
    ServerFileCache* cache = &this->cache();
    QPointer<PaneServerFiles> self(this);
    ServerFileCache::Progress progress = [self, generation, item](qint64 received) {
        Jobs::deliver(self, [self, generation, item, received] {
            if (self && generation == self->m_generation)
                self->m_controller.showStatusText(progressText(item, received));
        });
    };
    m_task = Jobs::runOnThread(
        this, [cache, item, provider, progress] { return cache->fetchCopy(item, provider, progress); },
        [this, generation, items, provider](JobResult<ServerFileCache::Copy>& result) {
            if (generation != m_generation)
                return;
            if (!result.hasValue()) {
                // One failed download ends the run; the remaining items are not opened.
                finish(generation, result.error());
                return;
            }
            // The editor compares the server with the item the copy was made from, not the listed one.
            const ServerFileCache::Copy& copy = result.get();
            openCopy(generation, items, provider, copy.item, copy.path);
        });
    m_controller.showStatusText(progressText(item, 0));
}

void PaneServerFiles::openCopy(quint64 generation, const QList<FileItem>& rest,
                               const FileSystemProviderPtr& provider, const FileItem& item,
                               const QString& localPath)
{
    // The callbacks hold QPointers, so a call after the pane is gone does nothing or gives a null
    // window.
    QPointer<PaneController> pane(&m_controller);
    ServerFileEditor::Pane link;
    link.object = &m_controller;
    link.showStatus = [pane](const QString& text) {
        if (pane)
            pane->showStatusNotice(text);
    };
    link.window = [self = QPointer<PaneServerFiles>(this)]() -> QWidget* {
        return self && self->m_window ? self->m_window() : nullptr;
    };
    editor().openForEditing(localPath, item, provider, std::move(link));
    // As with local files, a copy without an application is reported.
    Jobs::run(
        this, [open = m_services.open, localPath] { open({localPath}); },
        [this, localPath](JobResult<void>& result) {
            if (result.hasValue())
                Q_EMIT opened(localPath);
            else
                m_controller.presentError(result.error());
        });
    // The next item does not wait for the application, whose job is not kept in m_task and so is
    // out of cancel()'s reach.
    openNext(generation, rest, provider);
}

void PaneServerFiles::finish(quint64 generation, const std::exception_ptr& error)
{
    if (generation != m_generation)
        return;
    m_task.reset();
    m_controller.updateStatusBar();
    // A null error means that the list ran out; a cancellation ends the run without a message.
    if (error && !isCancellation(error))
        m_controller.presentError(error);
}

} // namespace Pallesk
