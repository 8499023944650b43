#pragma once

#include "FileSystemChange.h"
#include "FileSystemProvider.h"
#include "TemporaryFolder.h"
#include "TransferAlertPresenter.h"
#include "TransferQueue.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace Pallesk {
class LocalFileSystemProvider;
}

namespace Pallesk::Testing {

// Runs the event loop until condition holds or the time is up; answers the condition. The limit is far above
// what a passing case needs on a loaded machine: only a failing one waits it out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 30000);

// A private freedesktop Trash: XDG_DATA_HOME points into a temporary folder on the build disk (the disk of
// the test trees, so items go to this home trash) for the fixture's lifetime.
class PrivateTrash {
public:
    PrivateTrash();
    ~PrivateTrash();
    PrivateTrash(const PrivateTrash&) = delete;
    PrivateTrash& operator=(const PrivateTrash&) = delete;

    [[nodiscard]] QString path() const { return m_folder.filePath(QStringLiteral("Trash")); }
    // The original paths that trash-list reports, restricted to those below the folder.
    [[nodiscard]] QStringList listedBelow(const QString& folder) const;

private:
    TemporaryFolder m_folder;
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;
};

// Records every "Pallesk.FileSystemDidChange" posted while it lives.
class ChangeRecorder : public QObject {
public:
    ChangeRecorder();
    QList<FileSystemChange> changes;
};

// A server-like provider over local folders: another identity, not local, no Trash, and URLs of a made-up
// sftp server (unless hasURLs is off). What it does to the files is what this computer's provider does.
class ServerLikeProvider : public FileSystemProvider {
public:
    explicit ServerLikeProvider(QString id);
    ~ServerLikeProvider() override;

    QString id() const override { return m_id; }
    QString displayName() const override { return QStringLiteral("example.org"); }
    QString rootPath() const override { return QStringLiteral("/"); }
    bool isLocal() const override { return false; }
    bool supportsTrash() const override { return false; }
    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    void copyItem(const QString& source, const QString& destination,
                  const CopyProgressCallback& progress) override;
    void moveItem(const QString& source, const QString& destination,
                  const CopyProgressCallback& progress) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    std::optional<QUrl> url(const QString& path) const override;
    bool listsManagedObjects() const override { return managedObjects; }
    bool forbidsFiles(const QString& folderPath) const override { return folderPath == folderWithoutFiles; }

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

    bool hasURLs = true;
    bool managedObjects = false;
    QString folderWithoutFiles;

private:
    QString m_id;
    std::unique_ptr<LocalFileSystemProvider> m_local;
};

std::shared_ptr<ServerLikeProvider>
makeServerLikeProvider(const QString& id = QStringLiteral("sftp://tester@example.org"));

// Answers every name-clash question with one response, and records the questions and failures.
class AnsweringAlertPresenter final : public TransferAlertPresenter {
public:
    std::function<void()> askConflict(const TransferConflictQuestion& question,
                                      ConflictAnswer answer) override;
    void showFailure(const QString& description, const std::optional<QString>& recoverySuggestion,
                     const std::optional<QString>& details) override;

    int response = TransferAlertResponse::keepBoth;
    QList<TransferConflictQuestion> questions;
    QStringList failures;
};

// A transfer queue of its own, attached to the file undo, with an alert presenter that answers by itself.
class TestTransferQueue {
public:
    TestTransferQueue();
    ~TestTransferQueue();

    [[nodiscard]] TransferQueue& queue() { return *m_queue; }
    // Waits until no job of the queue is active any more.
    bool waitUntilIdle();

    std::shared_ptr<AnsweringAlertPresenter> alerts = std::make_shared<AnsweringAlertPresenter>();

private:
    TemporaryFolder m_settings;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<TransferQueue> m_queue;
};

// Whether the path exists (without following a link).
bool exists(const QString& path);

} // namespace Pallesk::Testing
