#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "InotifyWatches.h"
#include "Sheets.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;
class QWidget;

namespace Pallesk {

class ServerFileCache;

// Uploads the edits of opened server files: each copy that a pane opened is watched (through the process's
// inotify instance, on the copy's folder, so saves that rename a new file over the copy count too); a change
// of its date or size, 0.3 s after the last event and another 0.5 s later, is uploaded through the file's
// provider after checking that nobody changed or deleted the server copy meanwhile. Progress and outcome go
// to the status line of the pane that opened the file last; questions and failures are alerts on its window.
// A copy whose edits are not on the server (a failed, declined or pending upload) carries the attribute
// "user.pallesk.unsynced", so the next launch keeps it (RecoveredServerFiles). Main thread only, except
// isEditing.
class ServerFileEditor : public QObject {
    Q_OBJECT
public:
    // The pane that opened a copy, held weakly through its closures.
    struct Pane {
        QPointer<QObject> object;
        std::function<void(const QString& text)> showStatus;
        // The window for alerts; null: a modal alert of the application.
        std::function<QWidget*()> window;
    };
    struct Services {
        // Shows the alert and calls done with the chosen button; the default shows a sheet on window, or an
        // application alert without one.
        std::function<void(QWidget* window, const Sheets::Alert& alert, std::function<void(int)> done)> ask;
        int coalesceMilliseconds = 300;
        int delayMilliseconds = 500;
    };
    static constexpr const char* unsyncedAttribute = "user.pallesk.unsynced";
    static constexpr qint64 uploadChunkBytes = 1'048'576;

    [[nodiscard]] static ServerFileEditor& shared();
    ServerFileEditor(ServerFileCache& cache, Services services, QObject* parent = nullptr);
    ~ServerFileEditor() override;

    // Starts tracking a downloaded copy (made writable); opening it again only moves its messages to pane.
    void openForEditing(const QString& localPath, const FileItem& item, const FileSystemProviderPtr& provider,
                        Pane pane);
    // Any thread: the cache asks from its callers' jobs.
    [[nodiscard]] bool isEditing(const QString& localPath) const;
    // The copies whose last change has not reached the server.
    [[nodiscard]] QStringList unsyncedCopies() const;
    [[nodiscard]] bool isUploading(const QString& localPath) const;

    [[nodiscard]] Services& services() { return m_services; }

    // The key of a local path: absolute, its folder's links resolved.
    [[nodiscard]] static QString editKey(const QString& localPath);

Q_SIGNALS:
    // A pass over a copy ended (uploaded, declined, failed or nothing to do).
    void passEnded(const QString& localPath);

private:
    struct Stamp {
        // Nanoseconds since the epoch.
        std::optional<qint64> modifiedAt;
        std::optional<qint64> size;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct EditedFile {
        QString localPath;
        QString remotePath;
        FileSystemProviderPtr provider;
        Pane pane;
        std::optional<QDateTime> serverModifiedAt;
        std::optional<qint64> serverSizeInBytes;
        std::optional<qint64> syncedModifiedAt;
        std::optional<qint64> syncedSizeInBytes;
        bool isUploading = false;
        bool changedDuringUpload = false;
        // The stamp the running pass handles; events that leave it as it is (the editor's own attribute)
        // are no new change.
        std::optional<Stamp> handledStamp;
        // The last change is not on the server.
        bool isUnsynced = false;
        quint64 subscription = 0;
        QTimer* coalesce = nullptr;
    };
    using Record = std::shared_ptr<EditedFile>;

    [[nodiscard]] static std::optional<Stamp> fileStamp(const QString& path);
    [[nodiscard]] static bool hasUnsyncedChanges(const EditedFile& file);
    void watch(const Record& file);
    void changeSeen(const Record& file);
    void syncChanges(const Record& file);
    void pass(const Record& file);
    void uploadChanges(const Record& file, const Stamp& stamp);
    void upload(const Record& file, const Stamp& stamp);
    void uploaded(const Record& file, const Stamp& stamp);
    void endPass(const Record& file);
    void markUnsynced(const Record& file, bool unsynced);
    [[nodiscard]] static bool serverCopyChanged(const EditedFile& file, const std::optional<FileItem>& item);
    void confirmOverwrite(const Record& file, const std::optional<FileItem>& item,
                          std::function<void(bool upload)> done);
    void reportFailure(const Record& file, const std::exception_ptr& error);
    void present(const Record& file, const Sheets::Alert& alert, std::function<void(int)> done);
    static void showStatus(const EditedFile& file, const QString& text);
    [[nodiscard]] static QString fileName(const EditedFile& file);

    ServerFileCache& m_cache;
    Services m_services;
    QPointer<InotifyWatches> m_watches;
    QHash<QString, Record> m_files;
    // The keys of m_files, for other threads.
    mutable std::mutex m_keysMutex;
    QSet<QString> m_keys;
};

} // namespace Pallesk
