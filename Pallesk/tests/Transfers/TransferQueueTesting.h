#pragma once

#include "DirectoryTestProvider.h"
#include "FileSystemChange.h"
#include "ManualClock.h"
#include "NotificationCenter.h"
#include "TemporaryFolder.h"
#include "TransferQueue.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Pallesk::Testing {

// Processes events until done() or about five seconds have passed; answers done().
bool waitFor(const std::function<bool()>& done, int timeoutMilliseconds = 30000);

// Answers name-clash questions from a script, at once or when the test says so, and keeps what it showed.
class ScriptedAlertPresenter final : public TransferAlertPresenter {
public:
    struct Response {
        int code = TransferAlertResponse::stop;
        bool appliesToAll = false;
    };

    std::function<void()> askConflict(const TransferConflictQuestion& question,
                                      ConflictAnswer answer) override;
    void showFailure(const QString& description, const std::optional<QString>& recoverySuggestion,
                     const std::optional<QString>& details) override;

    // Answered in order; when empty, questions wait for answerPending().
    QList<Response> script;
    QList<TransferConflictQuestion> questions;
    QList<QString> failures;
    QList<ConflictAnswer> pending;
    int withdrawn = 0;
};

class RecordingNotifier final : public TransferNotifier {
public:
    struct Message {
        QString title, body;
        bool isFailure = false;
        std::optional<double> duration;
    };
    void notify(const NotificationMessage& message, std::optional<double> duration) override;
    void sendPush(const NotificationMessage& message, std::optional<double> duration) override;

    QList<Message> notifications;
    QList<Message> pushes;
};

// Holds reads of chosen files until released (or the job is cancelled), so that jobs stay running.
class ReadHolds {
public:
    void hold(const QString& path);
    void release(const QString& path);
    void releaseAll();
    // A provider fault that waits while the read's path is held.
    DirectoryTestProvider::Fault fault();

private:
    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::condition_variable> m_changed = std::make_shared<std::condition_variable>();
    std::shared_ptr<QSet<QString>> m_held = std::make_shared<QSet<QString>>();
};

// A queue of its own with a hand-moved clock, its own settings, history and presenter, and two providers
// of different identity over one temporary folder.
class TransferQueueTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString at(const QString& relative) const { return folder.filePath(relative); }
    // A copy (or move) of src/<name> into dst, between the two providers.
    TransferJobPtr transferJob(const QString& name, TransferKind kind = TransferKind::copy,
                               TransferJob::OnFinish onFinish = {});
    // A held transfer: it runs until release(name).
    TransferJobPtr heldJob(const QString& name);
    void release(const QString& name);
    CustomTransfer
    customTransfer(std::function<void(const CustomTransfer::ProgressReporter&)> operation) const;
    [[nodiscard]] QList<TransferJob::State::Kind> states() const;
    bool waitUntilEnded(const TransferJobPtr& job);

    TemporaryFolder folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<TransferHistory> history;
    std::shared_ptr<ScriptedAlertPresenter> alerts = std::make_shared<ScriptedAlertPresenter>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<DirectoryTestProvider> local =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("local"));
    std::shared_ptr<DirectoryTestProvider> server =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false);
    ReadHolds holds;
    std::unique_ptr<TransferQueue> queue;
    QList<FileSystemChange> changes;
    int queueChanges = 0;
    int addedJobs = 0;
    QObject observer;
};

} // namespace Pallesk::Testing
