/*
 * Turns mouse presses on the installed views into drags, and drags hovering over them into jobs of
 * the transfer queue. The pane filters the events of each view's viewport: a left press is kept in
 * m_press and leads to startDrag once the pointer has moved far enough, while drag events go
 * through placeAt and validateDrop, and a drop then through acceptDrop. Panes recognise each
 * other's drags by a property on the view that started them, and read the dragged paths from that
 * pane. Those paths are set just before the drag runs and cleared when it ends, so an empty list
 * means that no drag is under way.
 */
#include "PaneDragAndDrop.h"

#include "FilePasteboard.h"
#include "FileSystemChange.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneCommandHost.h"
#include "PaneFileCommands.h"
#include "ProviderPath.h"
#include "ServerFilePromiseProvider.h"
#include "TaggedItemsProvider.h"
#include "TransferQueue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

#include <sys/stat.h>

namespace Pallesk {

namespace {

// The property holds the pane on each installed view, so that paneOf can get from a drag's source
// object to the pane behind it.
const char* const paneProperty = "palleskDragAndDrop";

} // namespace

// The host is kept by reference and must outlive this object. A null queue stands for the shared
// one.
PaneDragAndDrop::PaneDragAndDrop(PaneCommandHost& host, TransferQueue* queue, QObject* parent)
    : QObject(parent), m_host(host), m_queue(queue)
{}

PaneDragAndDrop::~PaneDragAndDrop()
{
    // A view can outlive its pane. Clearing the property keeps paneOf from reading a pointer to a
    // destroyed pane; views that went first are null here.
    for (const auto& view : m_views) {
        if (view)
            view->setProperty(paneProperty, QVariant());
    }
}

TransferQueue& PaneDragAndDrop::queue() const
{
    // The queue is held weakly, so one that is destroyed while the pane lives also gives way to
    // the shared queue.
    return m_queue ? *m_queue : TransferQueue::shared();
}

// Source side

QMimeData* PaneDragAndDrop::mimeData(const QList<int>& rows) const
{
    const auto provider = m_host.provider();
    if (provider->listsManagedObjects())
        return nullptr;
    const auto items = m_host.items();
    QList<FileItem> dragged;
    QStringList paths;
    // Rows are checked against the present items and stale ones dropped: with 3 items, rows 1 and
    // 5 give only item 1. When none is left the answer is null and no drag starts.
    for (const int row : rows) {
        if (row >= 0 && row < items.size()) {
            dragged.append(items.at(row));
            paths.append(items.at(row).path);
        }
    }
    if (paths.isEmpty())
        return nullptr;
    if (provider->isLocal())
        return FilePasteboard::makeData(paths);
    FileUndo::shared().attach(queue());
    // The caller owns the returned data; startDrag hands it on to the QDrag, which takes
    // ownership.
    return new ServerFilePromiseProvider(dragged, provider, FileUndo::undoStack(m_host.window()), &queue());
}

void PaneDragAndDrop::draggingSessionWillBegin(const QList<int>& rows)
{
    // Selected rows can come in any order. Sorting puts the paths in list order, so rows 4 and 1
    // are remembered as 1, then 4.
    auto sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    const auto items = m_host.items();
    m_draggedPaths.clear();
    for (const int row : sorted) {
        if (row >= 0 && row < items.size())
            m_draggedPaths.append(items.at(row).path);
    }
}

void PaneDragAndDrop::draggingSessionEnded(Qt::DropAction action)
{
    m_draggedPaths.clear();
    if (action == Qt::MoveAction)
        FileSystemChange{m_host.provider()->id(), {m_host.currentPath()}}.post();
}

// Target side

QString PaneDragAndDrop::dropTargetFolderPath(int row, bool isOnRow) const
{
    // Row -1, a row past the end and a row that is not a folder all lead to the shown folder.
    const auto items = m_host.items();
    if (isOnRow && row >= 0 && row < items.size() && items.at(row).isFolder())
        return items.at(row).path;
    return m_host.currentPath();
}

Qt::DropActions PaneDragAndDrop::narrowed(Qt::DropActions offered, Qt::KeyboardModifiers modifiers)
{
    // With both keys or neither, the whole offer stays and dropOperation chooses. A key can also
    // leave nothing: Ctrl on a drag that offers only a move gives no action, and the drop is
    // refused.
    const bool copies = modifiers.testFlag(Qt::ControlModifier);
    const bool moves = modifiers.testFlag(Qt::ShiftModifier);
    if (copies && !moves)
        return offered & Qt::CopyAction;
    if (moves && !copies)
        return offered & Qt::MoveAction;
    return offered;
}

PaneDragAndDrop* PaneDragAndDrop::paneOf(QObject* view)
{
    if (!view)
        return nullptr;
    return qobject_cast<PaneDragAndDrop*>(view->property(paneProperty).value<QObject*>());
}

std::optional<PaneDragAndDrop::Source> PaneDragAndDrop::dragSource(const DropInfo& drop) const
{
    // The pane comes before the data because its provider may be a server, while file URLs are
    // taken as paths of this computer. A source with no remembered paths falls through to the
    // URLs.
    if (const auto* pane = paneOf(drop.source); pane && !pane->m_draggedPaths.isEmpty())
        return Source{pane->m_host.provider(), pane->m_draggedPaths};
    const auto paths = FilePasteboard::filePaths(drop.data);
    if (paths.isEmpty())
        return std::nullopt;
    return Source{LocalFileSystemProvider::thisComputer(), paths};
}

bool PaneDragAndDrop::isOnSameVolume(const QString& path, const QString& folderPath)
{
    struct stat item {};
    struct stat folder {};
    // The item is examined with lstat, since moving a symbolic link moves the link itself, but the
    // folder with stat, since the items land in the directory a link leads to. A failure of either
    // counts as another volume, which makes dropOperation prefer a copy.
    if (::lstat(LocalPath::toBytes(path).constData(), &item) != 0)
        return false;
    if (::stat(LocalPath::toBytes(folderPath).constData(), &folder) != 0)
        return false;
    return item.st_dev == folder.st_dev;
}

Qt::DropAction PaneDragAndDrop::dropOperation(const DropInfo& drop, const Source& source,
                                              const QString& folderPath) const
{
    const bool copy = drop.offered.testFlag(Qt::CopyAction);
    const bool move = drop.offered.testFlag(Qt::MoveAction);
    // A single offered action settles the matter, which is how a held Ctrl or Shift overrides the
    // defaults below. With neither offered the drop is ignored.
    if (!move)
        return copy ? Qt::CopyAction : Qt::IgnoreAction;
    if (!copy)
        return Qt::MoveAction;
    const auto provider = m_host.provider();
    if (source.provider->id() != provider->id())
        return Qt::CopyAction;
    if (provider->isLocal()) {
        // One item on another volume turns the whole drop into a copy: with two items on the
        // folder's volume and a third elsewhere, all three are copied.
        const bool sameVolume =
            std::all_of(source.paths.begin(), source.paths.end(),
                        [&](const QString& path) { return isOnSameVolume(path, folderPath); });
        return sameVolume ? Qt::MoveAction : Qt::CopyAction;
    }
    return Qt::MoveAction;
}

Qt::DropAction PaneDragAndDrop::validateDrop(const DropInfo& drop, const QString& folderPath) const
{
    const auto provider = m_host.provider();
    if (m_host.isReadOnly() || provider->listsManagedObjects() || provider->forbidsFiles(folderPath))
        return Qt::IgnoreAction;
    // Only the root itself is refused; a folder row listed in it has another path and is judged by
    // the checks below. The same holds for the shown folder during a file search.
    if (m_host.isTaggedItemsRoot() && folderPath == TaggedItemsProvider::taggedItemsRootPath)
        return Qt::IgnoreAction;
    if (m_host.hasFileSearch() && folderPath == m_host.currentPath())
        return Qt::IgnoreAction;
    const auto source = dragSource(drop);
    // Files that another program only promises to write are received by copying them.
    if (!source)
        return m_host.offersPromisedFiles(drop.data) && drop.offered.testFlag(Qt::CopyAction)
                   ? Qt::CopyAction
                   : Qt::IgnoreAction;
    const auto operation = dropOperation(drop, *source, folderPath);
    // The checks below compare paths, which means something only within one provider: the same
    // path on another provider names another folder.
    if (source->provider->id() != provider->id())
        return operation;
    // A folder dropped on its own row would have to go into itself.
    if (source->paths.contains(folderPath))
        return Qt::IgnoreAction;
    // A move is refused only when every item already lies in the folder: moving /a/x and /b/y into
    // /a goes ahead. A copy into the same folder stays possible, for instance with Ctrl held.
    const bool alreadyThere =
        std::all_of(source->paths.begin(), source->paths.end(),
                    [&](const QString& path) { return ProviderPath::parent(path) == folderPath; });
    if (operation == Qt::MoveAction && alreadyThere)
        return Qt::IgnoreAction;
    return operation;
}

bool PaneDragAndDrop::acceptDrop(const DropInfo& drop, const QString& folderPath)
{
    // This does not validate again. The caller must have had an action other than ignore from
    // validateDrop, because anything but a move is queued as a copy here.
    const auto source = dragSource(drop);
    if (!source)
        return m_host.receivePromisedFiles(drop.data, folderPath);
    const auto kind =
        dropOperation(drop, *source, folderPath) == Qt::MoveAction ? TransferKind::move : TransferKind::copy;
    // The paths are never empty here, as dragSource answers nothing rather than an empty list.
    // True means that the transfer was handed over, not that it has finished.
    PaneFileCommands::enqueueTransferJob(kind, source->paths, source->provider, folderPath, m_host.provider(),
                                         m_host.window(), queue());
    return true;
}

// The views

void PaneDragAndDrop::install(QAbstractItemView* view)
{
    // The view's own drag start is switched off because the event filter starts the drags;
    // otherwise both would react to the same mouse movement.
    view->setDragEnabled(false);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
    // The property goes on the view, not on the viewport that is filtered, because startDrag names
    // the view as the source of its QDrag.
    view->setProperty(paneProperty, QVariant::fromValue<QObject*>(this));
    m_views.append(view);
}

QAbstractItemView* PaneDragAndDrop::viewOfViewport(QObject* viewport) const
{
    for (const auto& view : m_views) {
        if (view && view->viewport() == viewport)
            return view;
    }
    return nullptr;
}

PaneDragAndDrop::DropPlace PaneDragAndDrop::placeAt(QAbstractItemView* view, const QPoint& position) const
{
    // A row covering y 40 to 59 takes drops from 42 to 57. At 41 the index is still valid, but the
    // drop goes into the shown folder.
    const auto index = view->indexAt(position);
    // Near a row's edge the drop goes between rows, as in the list's own drop indicator.
    const bool isOnRow = index.isValid() && view->visualRect(index).adjusted(0, 2, 0, -2).contains(position);
    const int row = index.isValid() ? index.row() : -1;
    const auto folder = dropTargetFolderPath(row, isOnRow);
    // A drop into the shown folder highlights the view as a whole.
    const bool intoRow = isOnRow && folder != m_host.currentPath();
    return {folder, intoRow ? FileDropHighlight::onRow(row) : FileDropHighlight::wholeView()};
}

void PaneDragAndDrop::highlight(QAbstractItemView* view, const FileDropHighlight& highlight)
{
    // Views that do not implement the highlighting interface still take drops, only without a
    // highlight.
    if (auto* highlighting = dynamic_cast<FileDropHighlighting*>(view))
        highlighting->setDropHighlight(highlight);
}

void PaneDragAndDrop::startDrag(QAbstractItemView* view)
{
    const auto rows = m_host.selectedRows();
    auto* data = mimeData(rows);
    if (!data)
        return;
    // The paths must be remembered before exec, which returns only when the drag is over: a drop
    // on a pane of this program reads them while it runs.
    draggingSessionWillBegin(rows);
    // Events are still processed during exec, so the pane can be destroyed before it returns. The
    // weak pointer tells whether there is still a pane to finish the drag.
    QPointer<PaneDragAndDrop> self(this);
    auto* drag = new QDrag(view);
    drag->setMimeData(data);
    ServerFilePromiseProvider::dragWillStart(data);
    const auto action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    drag->deleteLater();
    if (self)
        self->draggingSessionEnded(action);
}

bool PaneDragAndDrop::dragOver(QAbstractItemView* view, QDragMoveEvent* drag)
{
    const DropInfo info{drag->source(), drag->mimeData(),
                        narrowed(drag->possibleActions(), drag->modifiers())};
    const auto place = placeAt(view, drag->position().toPoint());
    const auto operation = validateDrop(info, place.folderPath);
    if (operation == Qt::IgnoreAction) {
        highlight(view, {});
        // Entering is taken anyway, so that moving on to a folder row can still be accepted.
        if (drag->type() == QEvent::DragEnter)
            drag->accept();
        else
            drag->ignore();
        drag->setDropAction(Qt::IgnoreAction);
        // True is also the answer to a refused drag, which keeps the event from the view's own
        // drag handling.
        return true;
    }
    highlight(view, place.highlight);
    drag->setDropAction(operation);
    drag->accept();
    return true;
}

bool PaneDragAndDrop::drop(QAbstractItemView* view, QDropEvent* drop)
{
    highlight(view, {});
    const DropInfo info{drop->source(), drop->mimeData(),
                        narrowed(drop->possibleActions(), drop->modifiers())};
    const auto folder = placeAt(view, drop->position().toPoint()).folderPath;
    // The place and the modifier keys may have changed since the last hover event, so the drop is
    // judged afresh.
    if (validateDrop(info, folder) == Qt::IgnoreAction) {
        drop->ignore();
        return true;
    }
    const auto source = dragSource(info);
    // Without source paths the drop can only be one of promised files, which are received as
    // copies.
    const auto operation = source ? dropOperation(info, *source, folder) : Qt::CopyAction;
    if (acceptDrop(info, folder)) {
        // The reported action reaches the pane that started the drag as the result of exec; on a
        // move it announces its folder as changed.
        drop->setDropAction(operation == Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        drop->accept();
    } else {
        drop->ignore();
    }
    return true;
}

bool PaneDragAndDrop::eventFilter(QObject* watched, QEvent* event)
{
    // Only the pointer's and the drags' events concern the views: the others reach a viewport also while
    // its view is being destroyed, when the view may no longer be asked for anything.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    auto* view = viewOfViewport(watched);
    if (!view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is only noted. The event still goes on to the view, which can select the row
        // under the pointer before any drag begins.
        if (mouse->button() == Qt::LeftButton)
            m_press = Press{view, mouse->position().toPoint()};
        break;
    }
    case QEvent::MouseButtonRelease:
        m_press.reset();
        break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_press || m_press->view != view || !(mouse->buttons() & Qt::LeftButton))
            break;
        // The distance is the sum of both axes: with a start distance of 10, moving by 4 and 3
        // gives 7 and waits, while 6 and 5 gives 11 and starts.
        if ((mouse->position().toPoint() - m_press->position).manhattanLength() <
            QApplication::startDragDistance())
            break;
        // The row is looked up where the button went down, as the pointer may have reached another
        // row by now.
        const auto index = view->indexAt(m_press->position);
        // The press is used up whether or not a drag follows, so one press starts at most one
        // drag. Off a selected row, the movement is left to the view.
        m_press.reset();
        if (!index.isValid() || !m_host.selectedRows().contains(index.row()))
            break;
        startDrag(view);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return dragOver(view, static_cast<QDragMoveEvent*>(event));
    case QEvent::DragLeave:
        highlight(view, {});
        break;
    case QEvent::Drop:
        return drop(view, static_cast<QDropEvent*>(event));
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Pallesk
