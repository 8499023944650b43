#pragma once

#include "CustomTransfer.h"
#include "Jobs.h"
#include "MonotonicClock.h"
#include "TransferConflict.h"
#include "TransferJobTexts.h"
#include "TransferPauseGate.h"
#include "TransferProgress.h"
#include "TransferRecord.h"
#include "TransferRequest.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>

namespace Pallesk {

// One entry of the transfer queue: a transfer or a custom operation, with its state, progress, schedule and
// texts. Main thread only; the queue changes its fields, views read them.
class TransferJob {
public:
    class State {
    public:
        enum class Kind { waiting, running, paused, cancelling, finished, cancelled, failed };

        State(Kind kind = Kind::waiting) : m_kind(kind) {}
        [[nodiscard]] static State failed(QString errorText);

        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] const QString& errorText() const { return m_errorText; }
        // Waiting, running, paused or cancelling.
        [[nodiscard]] bool isActive() const;
        [[nodiscard]] bool isFinal() const { return !isActive(); }
        [[nodiscard]] bool isOneOf(std::initializer_list<Kind> kinds) const
        {
            return std::find(kinds.begin(), kinds.end(), m_kind) != kinds.end();
        }

        friend bool operator==(const State&, const State&) = default;

    private:
        Kind m_kind;
        QString m_errorText;
    };

    using Work = std::variant<TransferRequest, CustomTransfer>;
    // Gets no error after success, else the job's error (CancellationError when it was cancelled).
    using OnFinish = std::function<void(std::exception_ptr error)>;

    struct SpeedSample {
        MonotonicClock::Instant at;
        qint64 completedBytes = 0;
    };

    static constexpr qsizetype maximumSpeedSamples = 120;

    explicit TransferJob(TransferRequest request, QUndoStack* undoManager = nullptr, OnFinish onFinish = {});
    explicit TransferJob(CustomTransfer custom, OnFinish onFinish = {});
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    QString subject;
    QString destinationName;
    QString runningSymbolName;
    std::optional<QString> sourceLocation;
    QString destinationLocation;
    bool canPause = true;
    QString runningVerb;
    QString finishedVerb;
    std::optional<Work> work;
    State state;
    TransferProgress progress;
    // The files a transfer left at its destination when it ended, as its engine counted them (whole files
    // only); absent for custom jobs and before the end. A cancelled transfer's record tells these.
    std::optional<qint64> arrivedFiles;
    // The start (or resume) time the user chose, and the same moment on the monotonic clock, which decides
    // when it is due (so that setting the wall clock neither hurries nor delays it).
    std::optional<QDateTime> scheduledStartAt;
    std::optional<MonotonicClock::Instant> scheduledStartDeadline;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    QList<double> speedSamplesInBytesPerSecond;
    std::optional<SpeedSample> lastSample;
    std::optional<JobHandle> task;
    std::shared_ptr<TransferPauseGate> pauseGate = std::make_shared<TransferPauseGate>();
    std::optional<ConflictResolution> conflictResolutionForAll;
    QPointer<QUndoStack> undoManager;
    OnFinish onFinish;

    // A local path with the home folder as "~"; for other providers their name, a space and the path.
    [[nodiscard]] static QString locationText(const QString& path, const FileSystemProvider& provider);

    [[nodiscard]] const TransferRequest* transferRequest() const;
    [[nodiscard]] const CustomTransfer* customTransfer() const;

    // "Copying “a.txt” to “Documents”", with the finished verb once finished.
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isScheduled() const;
    // Seconds from the start to the end; absent unless both are known.
    [[nodiscard]] std::optional<double> duration() const;

    // The job's texts (TransferJobTexts.cpp). They format and never change the job; those that depend on the
    // day or on how long the job has run take the current date, which tests fix.
    [[nodiscard]] TransferStatusSymbol statusSymbol() const;
    // The detail line of a list row: "Waiting…", "Starts Today at 2:00 AM", the progress, "Paused at 1 MB of
    // 5 MB" ("Paused" before the job has counted its items), the summary, "Cancelled" or the failure message.
    [[nodiscard]] QString stateText(const QDateTime& now = QDateTime::currentDateTime()) const;
    // While running or paused: the amount, an em dash and the current file's (else item's) name; before the
    // job has counted its items, the name alone (or nothing).
    [[nodiscard]] QString progressDetailText() const;
    // "1 MB of 5 MB", or "2 of 7 items" ("0 of 1 item") without a byte total.
    [[nodiscard]] QString amountText() const;
    // "0%" to "100%", truncated; "<1%" for anything done below one percent.
    [[nodiscard]] QString percentText() const;
    // "3 items, 1.2 MB"; "1 item" without a byte total.
    [[nodiscard]] QString summaryText() const;
    // "1,234 of 5,000" files; none without a file total.
    [[nodiscard]] std::optional<QString> fileCountText() const;
    // "About 5 minutes left" or "Less than a minute left" from the speed of the newest 30 samples.
    [[nodiscard]] std::optional<QString> remainingTimeText() const;
    [[nodiscard]] std::optional<QString>
    scheduledStartText(const QDateTime& now = QDateTime::currentDateTime()) const;
    // From the start to the end (or to now), at least one second: "1m 5s".
    [[nodiscard]] std::optional<QString>
    elapsedTimeText(const QDateTime& now = QDateTime::currentDateTime()) const;
    // The summary and the real duration: "3 items, 1.2 MB, in 1m 5s"; the summary alone without a duration.
    [[nodiscard]] QString completionSummary() const;
    // What a failed or cancelled transfer left at its destination, after its failure message or "Cancelled":
    // "12 of 24 items arrived.", "9,832 of 20,000 items arrived.", "All 3 items arrived.", "1 item arrived."
    // (without a total); nothing when no file arrived.
    [[nodiscard]] static std::optional<QString> arrivedText(qint64 arrivedFiles, qint64 totalFiles);

    void recordSpeedSample(MonotonicClock::Instant at);
    // Mean of the newest three samples.
    [[nodiscard]] std::optional<double> currentSpeed() const;
    // Mean of the newest count samples; absent without samples or for a count of 0.
    [[nodiscard]] std::optional<double> averageSpeed(qsizetype count) const;
    // Bytes done over the whole duration (paused time included), once the job has run at least a second.
    [[nodiscard]] std::optional<double> overallSpeed() const;

    // The history record of an ended job; absent until it has ended. A job cancelled while waiting has no
    // start of its own and records its end as its start. A cancelled transfer records as its completed
    // files those that arrived, which the history window tells.
    [[nodiscard]] std::optional<TransferRecord> historyRecord() const;
};

using TransferJobPtr = std::shared_ptr<TransferJob>;

} // namespace Pallesk
