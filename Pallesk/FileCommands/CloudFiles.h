#pragma once

#include "FileItem.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Pallesk {

// Files kept by a cloud storage service that may exist here only as placeholders.
class CloudFileBackend {
public:
    virtual ~CloudFileBackend() = default;

    // The item's cloud state: absent when the item is not in a cloud service (or cannot be read).
    struct State {
        bool downloaded = false;
        bool isDirectory = false;
    };
    [[nodiscard]] virtual std::optional<State> state(const QString& path) const = 0;
    // Ask the service to fetch or to drop the local copy; both only register the request. Throw Error.
    virtual void startDownloading(const QString& path) = 0;
    virtual void evict(const QString& path) = 0;

    // This desktop's backend. Linux has no such service: it finds no cloud items.
    [[nodiscard]] static std::shared_ptr<CloudFileBackend> system();
};

// The cloud-file commands of the pane (Download Now, Remove Download) over a backend.
namespace CloudFiles {

struct CloudItem {
    QString path;
    bool downloaded = false;
    bool isDirectory = false;
};

// The selected items that are in a cloud service, in selection order; none for a provider that is not local.
[[nodiscard]] QList<CloudItem> cloudItems(const CloudFileBackend& backend, bool providerIsLocal,
                                          const QList<FileItem>& selection);
// Enabled by an item not downloaded yet, or by a folder (whatever its state).
[[nodiscard]] bool canDownload(const QList<CloudItem>& items);
// Enabled by a downloaded item, or by a folder.
[[nodiscard]] bool canRemoveDownloads(const QList<CloudItem>& items);

enum class Operation { download, removeDownload };
// Runs the operation on every item, going on after a refusal; answers the status text of the first refusal
// ("Couldn’t download “name”: reason"), or absent when every request was accepted (the pane then reloads).
[[nodiscard]] std::optional<QString> perform(CloudFileBackend& backend, Operation operation,
                                             const QList<CloudItem>& items);

} // namespace CloudFiles

} // namespace Pallesk
