#pragma once

#include "FileSystemProvider.h"
#include "Jobs.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

namespace Pallesk {

// Asks a remote provider for the content types of listed files, a few at a time: one batch of at most four
// lookups runs at once, and the next starts only after the whole batch has answered and been applied. A path
// is asked for at most once until reset(), which each new listing calls. Failed lookups count as no type.
// Main thread only.
class ContentTypeLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int batchSize = 4;
    // Resolved types by path (paths without an answer are left out).
    using Apply = std::function<void(const QHash<QString, QString>& resolved)>;
    // The id of the provider the pane shows now; a batch for another provider is dropped.
    using CurrentProviderID = std::function<QString()>;

    ContentTypeLoader(CurrentProviderID currentProviderID, Apply apply, QObject* parent = nullptr);

    // Queues path (once per listing) and starts the loader with provider when none runs. False when the path
    // was queued before.
    bool request(const FileSystemProviderPtr& provider, const QString& path);
    // Cancels the running loader and forgets every queued and asked path.
    void reset();

    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] const QStringList& pendingPaths() const { return m_pending; }
    [[nodiscard]] const QSet<QString>& requestedPaths() const { return m_requested; }

private:
    void startBatch();
    void batchAnswered(quint64 generation);

    CurrentProviderID m_currentProviderID;
    Apply m_apply;
    FileSystemProviderPtr m_provider;
    QStringList m_pending;
    QSet<QString> m_requested;
    bool m_isRunning = false;
    quint64 m_generation = 0;
    QList<JobHandle> m_inFlight;
    int m_outstanding = 0;
    QHash<QString, QString> m_resolved;
};

} // namespace Pallesk
