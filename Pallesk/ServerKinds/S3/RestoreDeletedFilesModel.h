#pragma once

#include "S3DeletedItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace Pallesk {

class S3FileSystemProvider;

// What the Restore Deleted Files sheet shows: the deleted items of one folder of a versioned bucket, the
// rows the user picked, and the phase of the work. load() and restore() run the provider on workers and
// come back on the main thread; changed() follows every change of the phase, the items or the selection.
class RestoreDeletedFilesModel : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { failed, loading, choosing, restoring, nothingDeleted, noVersions };
        Kind kind = Kind::loading;
        // Set for failed only.
        QString title;
        QString message;

        friend bool operator==(const Phase&, const Phase&) = default;
    };

    RestoreDeletedFilesModel(QString folderName, std::shared_ptr<S3FileSystemProvider> provider,
                             QString folderPath, std::function<void(const QStringList& paths)> onRestored,
                             QObject* parent = nullptr);

    [[nodiscard]] const QString& folderName() const { return m_folderName; }
    [[nodiscard]] const QString& folderPath() const { return m_folderPath; }
    [[nodiscard]] const Phase& phase() const { return m_phase; }
    [[nodiscard]] const QList<S3DeletedItem>& deletedItems() const { return m_deletedItems; }
    [[nodiscard]] const QSet<QString>& selectedPaths() const { return m_selectedPaths; }
    void setSelectedPaths(QSet<QString> paths);

    // Looks for the folder's deleted items; never fails itself (failures become the failed phase).
    void load();
    // Restores the selected items, in list order; nothing when none is selected.
    void restore();
    // "1 selected", "3 selected", "1 deleted item", "4 deleted items".
    [[nodiscard]] QString selectionSummary() const;

    // Newest deletion first; items without a date last; equal keys keep their order.
    [[nodiscard]] static QList<S3DeletedItem> sortedNewestFirst(QList<S3DeletedItem> items);

signals:
    void changed();

private:
    void setPhase(Phase phase);

    QString m_folderName;
    Phase m_phase;
    QList<S3DeletedItem> m_deletedItems;
    QSet<QString> m_selectedPaths;
    std::shared_ptr<S3FileSystemProvider> m_provider;
    QString m_folderPath;
    std::function<void(const QStringList& paths)> m_onRestored;
};

} // namespace Pallesk
