/*
 * Runs the listing and the restoring on workers and turns their outcomes into phases that the
 * sheet shows. The model starts in the loading phase, and load() moves it to choosing,
 * nothingDeleted, noVersions or failed. From choosing, restore() moves it to restoring, and then
 * either to failed or to the onRestored callback.
 */
#include "RestoreDeletedFilesModel.h"

#include "Jobs.h"
#include "S3FileSystemProvider.h"

#include <algorithm>

namespace Pallesk {

RestoreDeletedFilesModel::RestoreDeletedFilesModel(QString folderName,
                                                   std::shared_ptr<S3FileSystemProvider> provider,
                                                   QString folderPath,
                                                   std::function<void(const QStringList& paths)> onRestored,
                                                   QObject* parent)
    : QObject(parent), m_folderName(std::move(folderName)), m_provider(std::move(provider)),
      m_folderPath(std::move(folderPath)), m_onRestored(std::move(onRestored))
{}

void RestoreDeletedFilesModel::setSelectedPaths(QSet<QString> paths)
{
    // Setting the same selection again emits nothing, which spares the listeners a needless
    // refresh.
    if (paths == m_selectedPaths)
        return;
    m_selectedPaths = std::move(paths);
    emit changed();
}

void RestoreDeletedFilesModel::setPhase(Phase phase)
{
    // Stored before the signal, because directly connected listeners read phase() while it is
    // being emitted.
    m_phase = std::move(phase);
    emit changed();
}

QList<S3DeletedItem> RestoreDeletedFilesModel::sortedNewestFirst(QList<S3DeletedItem> items)
{
    // A dated item goes before an undated one, and two undated items count as equal, as a strict
    // ordering needs. Deletions at 10:00, without a date and at 12:00 come out as 12:00, 10:00,
    // without a date.
    std::stable_sort(items.begin(), items.end(), [](const S3DeletedItem& a, const S3DeletedItem& b) {
        if (!b.deletedAt)
            return a.deletedAt.has_value();
        return a.deletedAt && *a.deletedAt > *b.deletedAt;
    });
    return items;
}

void RestoreDeletedFilesModel::load()
{
    // The worker gets its own copies and never touches the model; the shared pointer keeps the
    // provider alive while the job runs.
    auto provider = m_provider;
    const QString folder = m_folderPath;
    Jobs::run(
        this,
        [provider, folder]() -> std::pair<QList<S3DeletedItem>, bool> {
            auto items = provider->deletedItems(folder);
            // Only an empty list needs to know whether the bucket keeps versions at all.
            const bool versioned = items.isEmpty() && provider->isVersioningEnabled(folder);
            return {std::move(items), versioned};
        },
        [this](JobResult<std::pair<QList<S3DeletedItem>, bool>>& outcome) {
            if (!outcome.hasValue()) {
                // A cancelled listing is no failure, so the phase is left as it is.
                if (outcome.isCancelled())
                    return;
                setPhase({Phase::Kind::failed, QStringLiteral("Pallesk couldn’t list the deleted files."),
                          outcome.errorText()});
                return;
            }
            auto& [items, versioned] = outcome.get();
            if (items.isEmpty()) {
                setPhase({versioned ? Phase::Kind::nothingDeleted : Phase::Kind::noVersions, {}, {}});
                return;
            }
            // The items must be in place before the phase changes, since setPhase() makes the view
            // read them.
            m_deletedItems = sortedNewestFirst(std::move(items));
            setPhase({Phase::Kind::choosing, {}, {}});
        });
}

void RestoreDeletedFilesModel::restore()
{
    QList<S3DeletedItem> chosen;
    QStringList paths;
    // Walking the list instead of the selected set gives list order and drops selected paths that
    // are not in the list.
    for (const auto& item : m_deletedItems) {
        if (m_selectedPaths.contains(item.path)) {
            chosen.append(item);
            paths.append(item.path);
        }
    }
    // The phase check keeps a second restore from starting while one is running.
    if (chosen.isEmpty() || m_phase.kind != Phase::Kind::choosing)
        return;
    setPhase({Phase::Kind::restoring, {}, {}});
    auto provider = m_provider;
    Jobs::run(
        this, [provider, chosen] { provider->restoreDeletedItems(chosen); },
        [this, paths](JobResult<void>& outcome) {
            if (!outcome.hasValue()) {
                setPhase({Phase::Kind::failed, QStringLiteral("The files couldn’t be restored."),
                          outcome.errorText()});
                return;
            }
            // The phase stays: the pane closes the sheet.
            if (m_onRestored)
                m_onRestored(paths);
        });
}

QString RestoreDeletedFilesModel::selectionSummary() const
{
    // A selection takes precedence over the total: 3 of 4 items selected reads "3 selected", and
    // none selected reads "4 deleted items".
    if (!m_selectedPaths.isEmpty())
        return QStringLiteral("%1 selected").arg(m_selectedPaths.size());
    if (m_deletedItems.size() == 1)
        return QStringLiteral("1 deleted item");
    return QStringLiteral("%1 deleted items").arg(m_deletedItems.size());
}

} // namespace Pallesk
