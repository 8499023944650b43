#pragma once

#include "FileItem.h"
#include "FileSearchQuery.h"
#include "FileSystemProvider.h"
#include "Jobs.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

namespace Detail {
class FileSearchDelivery;
} // namespace Detail

// One search of a pane: the items below the pane's folder (or anywhere on this computer's local disks) that
// satisfy a query, handed over as a growing list capped at 5000 items, at most about every 0.3 seconds.
// A local folder is scanned by our own walk (this system has no index of file names and contents to ask);
// any other provider streams every item below the folder (searchItems) and the query filters them. Used on
// the main thread; the walks run on threads of their own, and nothing arrives after stop().
class FileSearch : public QObject {
    Q_OBJECT
public:
    enum class Method { spotlight, scan, listing };

    struct Results {
        // The matches in arrival order, at most resultLimit.
        QList<FileItem> items;
        Method method = Method::scan;
        // No more results will come (a refresh may still republish).
        bool isFinished = false;
        // More than resultLimit matches were seen.
        bool isTruncated = false;
        // Listing only: the items the provider delivered so far, matching or not.
        std::optional<qint64> examinedCount;
        // Listing only: why the provider's stream ended early.
        std::optional<QString> failureMessage;

        friend bool operator==(const Results&, const Results&) = default;
    };

    static constexpr qsizetype resultLimit = 5000;

    FileSearch(FileSearchQuery query, QString folderPath, FileSystemProviderPtr provider,
               QObject* parent = nullptr);
    // Stops the search.
    ~FileSearch() override;

    // Set before start(); called with each publication, on the main thread. Cleared by stop().
    std::function<void(const Results&)> onUpdate;

    // Chooses the method and starts it. Called once.
    void start();
    // Ends the search: no publication reaches the owner afterwards. Safe to call more than once.
    void stop();
    // Reads the items of the current results again and republishes them (gone items drop out, changed
    // ones show their new facts, nothing is added); nothing without results.
    void refreshResults();

    [[nodiscard]] const FileSearchQuery& query() const { return m_query; }
    [[nodiscard]] const QString& folderPath() const { return m_folderPath; }
    [[nodiscard]] const std::optional<Method>& method() const { return m_method; }
    [[nodiscard]] const std::optional<Results>& results() const { return m_results; }
    [[nodiscard]] bool isStopped() const { return m_isStopped; }

private:
    void runScan();
    void scanDidDeliver(QList<FileItem> batch);
    void runListing();
    void finishScan();
    void publish(Results results);
    void indexItems(const QList<FileItem>& items);
    [[nodiscard]] Results makeResults(QList<FileItem> items, bool isFinished, bool isTruncated) const;

    FileSearchQuery m_query;
    QString m_folderPath;
    FileSystemProviderPtr m_provider;
    std::optional<Method> m_method;
    std::optional<Results> m_results;
    QHash<QString, FileItem> m_itemsByPath;
    JobHandle m_job;
    std::shared_ptr<Detail::FileSearchDelivery> m_delivery;
    bool m_hasStarted = false;
    bool m_isStopped = false;
    bool m_scanConsumed = false;
    QList<FileItem> m_scanMatches;
};

} // namespace Pallesk
