#pragma once

#include "FileDropHighlight.h"
#include "FileSystemProvider.h"
#include "ServerFilePromiseProvider.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractItemView;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace Pallesk {

class PaneCommandHost;
class TransferQueue;

// Drag and drop of one pane, shared by its file views. As a source the pane puts local items on the drag as
// file URLs and server items as a ServerFilePromiseProvider (their paths under
// "com.wexfold.Pallesk.server-item-path", folders, and a file promise for other programs), and remembers
// what it drags. As a target it decides from where the drag comes and what it offers whether a drop copies,
// moves or is refused, and turns an accepted drop into a job of the transfer queue. A drag from one of the
// program's own views carries its pane's provider and paths, so any two providers exchange items; a drag
// from another program carries file URLs only. Main thread only.
class PaneDragAndDrop : public QObject {
    Q_OBJECT
public:
    static inline const QString& serverItemPathType = ServerFilePromiseProvider::itemPathType;

    // One drop or hovering drag: the object that started it when it is of this program, its data and the
    // operations it offers (narrowed by the modifier keys: Ctrl copies, Shift moves).
    struct DropInfo {
        QObject* source = nullptr;
        const QMimeData* data = nullptr;
        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    };
    struct Source {
        FileSystemProviderPtr provider;
        QStringList paths;
    };

    explicit PaneDragAndDrop(PaneCommandHost& host, TransferQueue* queue = nullptr,
                             QObject* parent = nullptr);
    ~PaneDragAndDrop() override;

    // Source side.
    // The drag data of the rows; null when the provider's items cannot be dragged (managed objects).
    [[nodiscard]] QMimeData* mimeData(const QList<int>& rows) const;
    void draggingSessionWillBegin(const QList<int>& rows);
    // After a move, the shown folder is announced as changed (the receiver may have taken the items).
    void draggingSessionEnded(Qt::DropAction action);
    [[nodiscard]] const QStringList& draggedPaths() const { return m_draggedPaths; }

    // Target side.
    // A drop on a folder row goes into that folder; anything else into the shown folder.
    [[nodiscard]] QString dropTargetFolderPath(int row, bool isOnRow) const;
    [[nodiscard]] Qt::DropAction validateDrop(const DropInfo& drop, const QString& folderPath) const;
    bool acceptDrop(const DropInfo& drop, const QString& folderPath);
    [[nodiscard]] std::optional<Source> dragSource(const DropInfo& drop) const;
    [[nodiscard]] Qt::DropAction dropOperation(const DropInfo& drop, const Source& source,
                                               const QString& folderPath) const;
    [[nodiscard]] static bool isOnSameVolume(const QString& path, const QString& folderPath);
    // The operations a drag offers once the held modifier keys have narrowed them.
    [[nodiscard]] static Qt::DropActions narrowed(Qt::DropActions offered, Qt::KeyboardModifiers modifiers);

    // Makes the view a drag source and a drop target of this pane. While a drag hovers over it, a view that
    // draws drop highlights shows the folder row it would drop into, or itself as a whole for the shown
    // folder.
    void install(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPointer<QAbstractItemView> view;
        QPoint position;
    };
    // Where a drop at a point of a view goes, and what the view highlights for it.
    struct DropPlace {
        QString folderPath;
        FileDropHighlight highlight;
    };

    [[nodiscard]] static PaneDragAndDrop* paneOf(QObject* view);
    [[nodiscard]] QAbstractItemView* viewOfViewport(QObject* viewport) const;
    void startDrag(QAbstractItemView* view);
    [[nodiscard]] DropPlace placeAt(QAbstractItemView* view, const QPoint& position) const;
    bool dragOver(QAbstractItemView* view, QDragMoveEvent* drag);
    bool drop(QAbstractItemView* view, QDropEvent* drop);
    static void highlight(QAbstractItemView* view, const FileDropHighlight& highlight);
    [[nodiscard]] TransferQueue& queue() const;

    PaneCommandHost& m_host;
    QPointer<TransferQueue> m_queue;
    QStringList m_draggedPaths;
    QList<QPointer<QAbstractItemView>> m_views;
    std::optional<Press> m_press;
};

} // namespace Pallesk
