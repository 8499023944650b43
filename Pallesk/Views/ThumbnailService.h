#pragma once

#include "CancellationToken.h"
#include "FileItem.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

namespace Pallesk {

// Makes thumbnails for the file views, off the main thread, into the shared ThumbnailCache. One per process;
// its requests outlive the panes that made them, so a thumbnail asked for by a pane that has closed still
// fills the cache. Main thread only.
class ThumbnailService : public QObject {
    Q_OBJECT
public:
    // Thumbnails are 64 points square, at the screen's scale.
    static constexpr int pointSize = 64;

    static ThumbnailService& shared();

    explicit ThumbnailService(QObject* parent = nullptr);
    ~ThumbnailService() override;

    // Whether a thumbnail is wanted for the item: a local file or package, not a folder.
    [[nodiscard]] static bool wants(const FileItem& item, bool providerIsLocal);

    // Starts making the item's thumbnail when it is wanted, not cached and not already being made; returns at
    // once. thumbnailReady follows when the file has one; nothing is cached for a file without one, so the
    // next request tries again.
    void request(const FileItem& item, bool providerIsLocal, qreal scale);

    [[nodiscard]] bool isPending(const FileItem& item) const;
    // Stops every thumbnail being made; their results are dropped.
    void cancelAll();
    // Waits for the workers (tests).
    bool waitForIdle(int milliseconds);

Q_SIGNALS:
    void thumbnailReady(const QString& path, const QImage& image);

private:
    void finish(const QString& key, const QString& path, const CancellationToken& token, const QImage& image);

    QThreadPool m_pool;
    QHash<QString, CancellationToken> m_pending;
};

} // namespace Pallesk
