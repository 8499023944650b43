/*
 * Turns dragged server items into two kinds of offer: formats filled in at construction, and a
 * file promise that costs nothing until a receiver asks for it. The constructor decides which
 * formats exist, dragWillStart hands a promising drag to XdsFileSource, and writePromise queues
 * the copy into the receiver's folder. The undo stack and queue are held weakly, so a promise can
 * outlive either.
 */
#include "ServerFilePromiseProvider.h"

#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"
#include "TransferJob.h"
#include "TransferQueue.h"
#include "XdsFileSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Pallesk {

ServerFilePromiseProvider::ServerFilePromiseProvider(QList<FileItem> items, FileSystemProviderPtr provider,
                                                     QUndoStack* undoStack, TransferQueue* queue)
    : m_items(std::move(items)), m_provider(std::move(provider)), m_undoStack(undoStack), m_queue(queue)
{
    QStringList paths;
    QJsonArray folders;
    // The parameter has been moved from, so the loop reads m_items. Dragging file /a and folder /b
    // gives the path text "/a\n/b", and a JSON array holding /b alone.
    for (const FileItem& item : std::as_const(m_items)) {
        paths.append(item.path);
        if (item.isFolder())
            folders.append(QJsonObject{{QStringLiteral("providerID"), m_provider->id()},
                                       {QStringLiteral("path"), item.path}});
    }
    setData(itemPathType, paths.join(QLatin1Char('\n')).toUtf8());
    if (!folders.isEmpty())
        setData(folderType, QJsonDocument(folders).toJson(QJsonDocument::Compact));
    // The value stays empty because only the presence of the format matters here; the copying is
    // writePromise's work.
    if (promisesFile())
        setData(QString::fromLatin1(XdsFileSource::format), QByteArray());
}

bool ServerFilePromiseProvider::promisesFile() const
{
    return m_items.size() == 1 && XdsFileSource::isAvailable();
}

void ServerFilePromiseProvider::writePromise(const QString& folderPath, const std::optional<QString>& name,
                                             Completion completion) const
{
    if (m_items.isEmpty())
        return;
    const FileItem& item = m_items.first();
    TransferRequest request{TransferKind::copy,
                            {item.path},
                            m_provider,
                            ProviderPath::normalize(folderPath),
                            LocalFileSystemProvider::thisComputer(),
                            {}};
    // Names are keyed by source path; a requested name equal to the item's own adds no entry.
    if (name && *name != item.name)
        request.destinationNames.insert(item.path, *name);
    // Falls back to the shared queue both when none was given and when the given one has since
    // been destroyed.
    TransferQueue& queue = m_queue ? *m_queue : TransferQueue::shared();
    queue.add(std::make_shared<TransferJob>(std::move(request), m_undoStack.data(),
                                            [completion = std::move(completion)](std::exception_ptr error) {
                                                if (completion)
                                                    completion(error);
                                            }));
}

std::unique_ptr<ServerFilePromiseProvider> ServerFilePromiseProvider::copy() const
{
    // Running the constructor again rebuilds the formats too; an undo stack or queue already gone
    // is passed on as null.
    return std::make_unique<ServerFilePromiseProvider>(m_items, m_provider, m_undoStack.data(),
                                                       m_queue.data());
}

void ServerFilePromiseProvider::dragWillStart(const QMimeData* data)
{
    const auto* promise = qobject_cast<const ServerFilePromiseProvider*>(data);
    if (promise && promise->promisesFile())
        XdsFileSource::shared().offer(*promise);
}

} // namespace Pallesk
