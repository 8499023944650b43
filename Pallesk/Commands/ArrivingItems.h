#pragma once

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
// arriving items changes. Main thread only.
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

    // What the jobs are writing into the folder of the provider with this id now.
    [[nodiscard]] static QHash<QString, double>
    currentProgress(const QList<TransferJobPtr>& jobs, const QString& providerID, const QString& folderPath);
    // Recomputes; when something differs, stores it and asks for the rows concerned to be drawn again.
    void update();

Q_SIGNALS:
    // The stored progress changed (also for items the pane has not listed yet); comes before rowsNeedRefresh.
    void progressChanged();
    // Rows of the pane's items to draw again, ascending; arrivingSetChanged when items came or went (not only
    // their fractions).
    void rowsNeedRefresh(const QList<int>& rows, bool arrivingSetChanged);

private:
    PaneCommandHost& m_host;
    JobsSource m_jobs;
    QHash<QString, double> m_progressByPath;
};

} // namespace Pallesk
