/*
 * Turns a selection into cloud items, decides which operations they allow and runs one of them
 * over all items through a backend. The backend supplied here knows no cloud files: it reports no
 * state for any path, so cloudItems() gives an empty list with it and both checks answer false.
 */
#include "CloudFiles.h"

#include "Error.h"
#include "ProviderPath.h"

namespace Pallesk {

namespace {

class NoCloudFileBackend final : public CloudFileBackend {
public:
    [[nodiscard]] std::optional<State> state(const QString&) const override { return std::nullopt; }
    void startDownloading(const QString& path) override { refuse(path); }
    void evict(const QString& path) override { refuse(path); }

private:
    [[noreturn]] static void refuse(const QString& path)
    {
        throw GenericError(
            QStringLiteral("“%1” isn’t kept by a cloud service.").arg(ProviderPath::lastComponent(path)));
    }
};

} // namespace

std::shared_ptr<CloudFileBackend> CloudFileBackend::system()
{
    // Created on the first call and shared by all callers.
    static const auto backend = std::make_shared<NoCloudFileBackend>();
    return backend;
}

namespace CloudFiles {

QList<CloudItem> cloudItems(const CloudFileBackend& backend, bool providerIsLocal,
                            const QList<FileItem>& selection)
{
    QList<CloudItem> items;
    if (!providerIsLocal)
        return items;
    for (const auto& item : selection) {
        // Files without a cloud state are left out, so the list can be shorter than the selection.
        if (const auto state = backend.state(item.path))
            items.append({item.path, state->downloaded, state->isDirectory});
    }
    return items;
}

bool canDownload(const QList<CloudItem>& items)
{
    for (const auto& item : items) {
        // A folder allows both operations whatever its own flag says; an empty list allows
        // neither.
        if (!item.downloaded || item.isDirectory)
            return true;
    }
    return false;
}

bool canRemoveDownloads(const QList<CloudItem>& items)
{
    for (const auto& item : items) {
        if (item.downloaded || item.isDirectory)
            return true;
    }
    return false;
}

std::optional<QString> perform(CloudFileBackend& backend, Operation operation, const QList<CloudItem>& items)
{
    std::optional<QString> firstFailure;
    const QString verb = operation == Operation::download ? QStringLiteral("download")
                                                          : QStringLiteral("remove the download of");
    for (const auto& item : items) {
        try {
            if (operation == Operation::download)
                backend.startDownloading(item.path);
            else
                backend.evict(item.path);
        } catch (const Error& error) {
            // A failure doesn't stop the loop. If the second and third of three items fail, all
            // three are tried and the message names the second. Exceptions other than Error do end
            // the loop and reach the caller.
            if (!firstFailure)
                firstFailure = QStringLiteral("Couldn’t %1 “%2”: %3")
                                   .arg(verb, ProviderPath::lastComponent(item.path), error.description());
        }
    }
    return firstFailure;
}

} // namespace CloudFiles

} // namespace Pallesk
