#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QUndoStack>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

class TransferQueue;

// The drag data of server items. Inside the program: the items' paths, one per line, under
// "com.wexfold.Pallesk.server-item-path", and for the folders among them a JSON array of
// {"providerID", "path"} objects under "com.wexfold.Pallesk.server-folder" (the sidebar makes favourites of
// them). Other applications get the one dragged item as a file promise of the X Direct Save protocol
// ("XdndDirectSave0", answered by XdsFileSource): it is copied by a job of the transfer queue into the
// place the receiver names, and the receiver hears of it once the job has ended. A drag of several items
// promises no file: nothing is offered that has not been fetched. Main thread only.
class ServerFilePromiseProvider : public QMimeData {
    Q_OBJECT
public:
    static inline const QString itemPathType = QStringLiteral("com.wexfold.Pallesk.server-item-path");
    static inline const QString folderType = QStringLiteral("com.wexfold.Pallesk.server-folder");

    // Called once the copy has ended: no error when it finished, else its error (a CancellationError when
    // the job was cancelled).
    using Completion = std::function<void(std::exception_ptr error)>;

    ServerFilePromiseProvider(QList<FileItem> items, FileSystemProviderPtr provider, QUndoStack* undoStack,
                              TransferQueue* queue = nullptr);

    [[nodiscard]] const QList<FileItem>& items() const { return m_items; }
    [[nodiscard]] const FileSystemProviderPtr& provider() const { return m_provider; }
    // Whether the drag promises a file to other applications.
    [[nodiscard]] bool promisesFile() const;

    // Writes the promised item into a local folder under name (its own when absent) through the queue.
    void writePromise(const QString& folderPath, const std::optional<QString>& name,
                      Completion completion) const;

    // The same promise, for keeping after the drag's own data is gone.
    [[nodiscard]] std::unique_ptr<ServerFilePromiseProvider> copy() const;

    // A drag of this data begins: other applications may now ask for the promised file.
    static void dragWillStart(const QMimeData* data);

private:
    QList<FileItem> m_items;
    FileSystemProviderPtr m_provider;
    QPointer<QUndoStack> m_undoStack;
    QPointer<TransferQueue> m_queue;
};

} // namespace Pallesk
