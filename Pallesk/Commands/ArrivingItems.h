#pragma once

#include "FileItem.h"
#include "TransferJob.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace Pallesk {

class PaneCommandHost;
class TransferQueue;

// The items that running or paused transfers are writing into a pane's folder right now, with the share of
// each written so far. Follows the transfer queue; when something differs, it names the pane's rows to draw
// again. The list shows each fraction; the icon and column views only need refreshing when the set of
// arriving items changes. A copy writes its file nameless or under a hidden name until it is whole, so the
// listing has no row for it meanwhile: each arriving item also comes as a placeholder row (its name, whether
// it is a folder, its pre-counted size) for the pane to show until the listing brings the real one. Main
// thread only.
class ArrivingItems : public QObject {
    Q_OBJECT
public:
    using JobsSource = std::function<QList<TransferJobPtr>()>;

    // Follows the queue (the shared one when null).
    explicit ArrivingItems(PaneCommandHost& host, TransferQueue* queue = nullptr, QObject* parent = nullptr);
    // Reads the jobs from jobs instead (tests).
    ArrivingItems(PaneCommandHost& host, JobsSource jobs, QObject* parent = nullptr);

    // From item path (in the folder, on the provider) to the fraction written, 0 to 1.
    [[nodiscard]] const QHash<QString, double>& progressByPath() const { return m_progressByPath; }
    [[nodiscard]] std::optional<double> progress(const QString& path) const;
    // The arriving items as rows, one per path, in the order their jobs have in the queue.
    [[nodiscard]] const QList<FileItem>& placeholders() const { return m_placeholders; }

    // What the jobs are writing into the folder of the provider with this id now.
    [[nodiscard]] static QHash<QString, double>
    currentProgress(const QList<TransferJobPtr>& jobs, const QString& providerID, const QString& folderPath);
    [[nodiscard]] static QList<FileItem> currentPlaceholders(const QList<TransferJobPtr>& jobs,
                                                             const QString& providerID,
                                                             const QString& folderPath);
    // Recomputes; when something differs, stores it and asks for the rows concerned to be drawn again.
    void update();

Q_SIGNALS:
    // The stored progress or placeholders changed (also for items the pane has not listed yet); comes before
    // rowsNeedRefresh.
    void progressChanged();
    // Rows of the pane's items to draw again, ascending; arrivingSetChanged when items came or went (not only
    // their fractions).
    void rowsNeedRefresh(const QList<int>& rows, bool arrivingSetChanged);

private:
    PaneCommandHost& m_host;
    // The jobs writing into the folder now, in queue order.
    [[nodiscard]] static QList<TransferJobPtr>
    arrivingJobs(const QList<TransferJobPtr>& jobs, const QString& providerID, const QString& folderPath);
    // What these arriving jobs (arrivingJobs) are writing: the fraction of each path, and the rows.
    [[nodiscard]] static QHash<QString, double> progressOf(const QList<TransferJobPtr>& arriving);
    [[nodiscard]] static QList<FileItem> placeholdersOf(const QList<TransferJobPtr>& arriving);

    JobsSource m_jobs;
    QHash<QString, double> m_progressByPath;
    QList<FileItem> m_placeholders;
};

} // namespace Pallesk
