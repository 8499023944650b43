/*
 * Derives a job's fixed texts from its request, collects speed samples and turns an ended job into
 * a history record. Both constructors read the verbs, subject and locations first and then move
 * the request or custom transfer into work, where the typed accessors find it again. State,
 * progress and times are set from outside; apart from the constructors, only recordSpeedSample()
 * changes the job here.
 */
#include "TransferJob.h"

#include "ByteCountFormatter.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <numeric>

namespace Pallesk {

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The newest samples stand at the end of the list, so the mean is taken over its tail: 10, 20, 60
// with a count of 2 gives 40. A count above the size takes them all, and the early return keeps
// the divisor above 0.
std::optional<double> meanOfNewest(const QList<double>& samples, qsizetype count)
{
    if (samples.isEmpty() || count <= 0)
        return std::nullopt;
    const auto taken = std::min(count, samples.size());
    const auto sum = std::accumulate(samples.end() - taken, samples.end(), 0.0);
    return sum / double(taken);
}

} // namespace

// The error text is set here alone; a state built from a bare Kind has an empty one. Equality
// compares both, so two failures with different texts are different states.
TransferJob::State TransferJob::State::failed(QString errorText)
{
    State state(Kind::failed);
    state.m_errorText = std::move(errorText);
    return state;
}

// isFinal() is the negation of this, so a kind added to the enum counts as final until it is
// listed here.
bool TransferJob::State::isActive() const
{
    return m_kind == Kind::waiting || m_kind == Kind::running || m_kind == Kind::paused ||
           m_kind == Kind::cancelling;
}

// The destination provider must not be null, nor the source provider when the first source has a
// parent. An empty source list gives the subject "0 items" and no source location.
TransferJob::TransferJob(TransferRequest request, QUndoStack* undoManager, OnFinish onFinish)
    : undoManager(undoManager), onFinish(std::move(onFinish))
{
    const bool copies = request.kind == TransferKind::copy;
    runningVerb = copies ? QStringLiteral("Copying") : QStringLiteral("Moving");
    finishedVerb = copies ? QStringLiteral("Copied") : QStringLiteral("Moved");
    runningSymbolName =
        copies ? QStringLiteral("doc.on.doc") : QStringLiteral("arrow.right.doc.on.clipboard");
    subject = request.sourcePaths.size() == 1
                  ? quoted(LocalPath::displayText(ProviderPath::lastComponent(request.sourcePaths.first())))
                  : QString::number(request.sourcePaths.size()) + QStringLiteral(" items");
    const auto& destination = *request.destinationProvider;
    // A provider's root is told by the provider's name, any other folder by its last component.
    destinationName = request.destinationFolder == destination.rootPath()
                          ? destination.displayName()
                          : LocalPath::displayText(ProviderPath::lastComponent(request.destinationFolder));
    if (!request.sourcePaths.isEmpty()) {
        // The first source alone decides the location shown, whatever folders the others are in.
        if (const auto parent = ProviderPath::parent(request.sourcePaths.first()))
            sourceLocation = locationText(*parent, *request.sourceProvider);
    }
    destinationLocation = locationText(request.destinationFolder, destination);
    canPause = true;
    // Moved last, since everything above still reads the request.
    work = std::move(request);
}

// The source location and undo stack stay unset for a custom transfer. Its destination provider
// must not be null.
TransferJob::TransferJob(CustomTransfer custom, OnFinish onFinish) : onFinish(std::move(onFinish))
{
    runningVerb = custom.runningVerb;
    finishedVerb = custom.finishedVerb;
    subject = custom.subject;
    destinationName = custom.destinationName;
    runningSymbolName = custom.symbolName;
    destinationLocation = locationText(custom.destinationFolderPath, *custom.destinationProvider);
    canPause = false;
    work = std::move(custom);
}

QString TransferJob::locationText(const QString& path, const FileSystemProvider& provider)
{
    if (!provider.isLocal())
        return provider.displayName() + QLatin1Char(' ') + path;
    return LocalPath::displayText(LocalPath::homeAbbreviated(path));
}

// Null when work is empty or holds a custom transfer. The pointer leads into the job itself, so it
// is invalid once work is reset or replaced.
const TransferRequest* TransferJob::transferRequest() const
{
    return work ? std::get_if<TransferRequest>(&*work) : nullptr;
}

const CustomTransfer* TransferJob::customTransfer() const
{
    return work ? std::get_if<CustomTransfer>(&*work) : nullptr;
}

QString TransferJob::title() const
{
    // Only a finished job takes the finished verb; a failed or cancelled one still reads "Copying
    // …", also in its history record.
    const auto& verb = state.kind() == State::Kind::finished ? finishedVerb : runningVerb;
    return verb + QLatin1Char(' ') + subject + QStringLiteral(" to ") + quoted(destinationName);
}

bool TransferJob::isScheduled() const
{
    // A start time still set on a running or ended job does not count as a schedule.
    return scheduledStartAt && (state.kind() == State::Kind::waiting || state.kind() == State::Kind::paused);
}

std::optional<double> TransferJob::duration() const
{
    if (!startedAt || !endedAt)
        return std::nullopt;
    return double(startedAt->msecsTo(*endedAt)) / 1000.0;
}

// The first call only sets the baseline. Each later one measures against the sample before it:
// going from 1000 to 4000 bytes in 1.5 seconds appends 2000.
void TransferJob::recordSpeedSample(MonotonicClock::Instant at)
{
    if (lastSample) {
        const double seconds = secondsBetween(lastSample->at, at);
        // Two calls at the same instant give no rate, and dividing by 0 would spoil every mean
        // that includes the result.
        if (seconds > 0) {
            // If the completed bytes have gone down since the last sample, the speed is 0 and not
            // negative.
            const auto bytes = std::max<qint64>(0, progress.completedBytes - lastSample->completedBytes);
            speedSamplesInBytesPerSecond.append(double(bytes) / seconds);
            // The oldest samples go from the front, which keeps the newest at the end for
            // meanOfNewest().
            if (speedSamplesInBytesPerSecond.size() > maximumSpeedSamples)
                speedSamplesInBytesPerSecond.remove(0, speedSamplesInBytesPerSecond.size() -
                                                           maximumSpeedSamples);
        }
    }
    lastSample = SpeedSample{at, progress.completedBytes};
}

std::optional<double> TransferJob::currentSpeed() const
{
    return meanOfNewest(speedSamplesInBytesPerSecond, 3);
}

std::optional<double> TransferJob::averageSpeed(qsizetype count) const
{
    return meanOfNewest(speedSamplesInBytesPerSecond, count);
}

std::optional<double> TransferJob::overallSpeed() const
{
    const auto seconds = duration();
    if (!seconds || progress.completedBytes < 1 || *seconds < 1.0)
        return std::nullopt;
    return double(progress.completedBytes) / *seconds;
}

// Each call creates a new id, so asking twice gives two distinct records of the same job.
std::optional<TransferRecord> TransferJob::historyRecord() const
{
    if (!endedAt)
        return std::nullopt;
    TransferRecord record;
    record.id = QUuid::createUuid();
    record.title = title();
    record.symbolName = runningSymbolName;
    record.sourceLocation = sourceLocation;
    record.destinationLocation = destinationLocation;
    // The folder path is recorded for a local destination only. Since work holds at most one of
    // the two kinds, at most one of these conditions applies.
    if (const auto* request = transferRequest(); request && request->destinationProvider->isLocal())
        record.destinationFolderPath = request->destinationFolder;
    if (const auto* custom = customTransfer(); custom && custom->destinationProvider->isLocal())
        record.destinationFolderPath = custom->destinationFolderPath;
    // A job cancelled before it started ended where it would have begun.
    record.startedAt = startedAt.value_or(*endedAt);
    record.endedAt = *endedAt;
    record.totalItems = progress.totalItems;
    record.completedBytes = progress.completedBytes;
    record.totalBytes = progress.totalBytes;
    record.completedFiles = progress.completedFiles;
    record.totalFiles = progress.totalFiles;
    switch (state.kind()) {
    case State::Kind::finished:
        record.outcome = TransferRecord::Outcome(TransferRecord::Outcome::Kind::finished);
        break;
    case State::Kind::failed:
        record.outcome = TransferRecord::Outcome::failed(state.errorText());
        break;
    // Reached by every kind except finished and failed, so a job that has an end time but is still
    // in the cancelling state is recorded as cancelled too.
    default:
        record.outcome = TransferRecord::Outcome(TransferRecord::Outcome::Kind::cancelled);
        // Of a cut transfer, what is there counts: a copy that removes what it made when cancelled has
        // reported files that are gone.
        if (arrivedFiles)
            record.completedFiles = *arrivedFiles;
        break;
    }
    return record;
}

} // namespace Pallesk
